#include "engine/constantes.h"
#include "engine/objetos.h"
#include "engine/odbc/cadeia_conexao.h"
#include "tools/velmo-sql/comandos_odbc.h"

#include <cstdio>

namespace VelmoSql {

namespace {

// Seconds the batch may run, as a pass-through definition's ODBCTimeout by default.
constexpr int kTempoLimite = 60;

void Escrever(Motor::Recordset& registros) {
    Motor::Colecao<Motor::Field>& campos = registros.Fields();
    QStringList linha;
    for (int i = 0; i < campos.Count(); ++i) linha << EscaparTexto(campos.Item(i)->Name());
    EscreverLinha(linha.join(QLatin1Char('\t')));
    while (!registros.Eof()) {
        linha.clear();
        for (int i = 0; i < campos.Count(); ++i) linha << FormatarValor(campos.Item(i)->Value());
        EscreverLinha(linha.join(QLatin1Char('\t')));
        registros.MoveNext();
    }
}

// The Connect of the named item of a collection (a link or a pass-through query); empty when the
// collection has no item of that name or the item is local.
template <class T>
QString ConexaoDoItem(Motor::Colecao<T>& colecao, const QString& nome) {
    for (int i = 0; i < colecao.Count(); ++i) {
        const std::shared_ptr<T> item = colecao.Item(i);
        if (item->Name().compare(nome, Qt::CaseInsensitive) == 0) return item->Connect();
    }
    return {};
}

}  // namespace

void EscreverErrosOdbc(const std::function<void()>& acao) {
    try {
        acao();
    } catch (const Motor::ErroEngine&) {
        // The driver's and the server's records, before the general one that main() prints last.
        const auto registros = Motor::Engine().Errors();
        for (size_t i = 0; i + 1 < registros.size(); ++i) {
            const QByteArray texto =
                QStringLiteral("  (%1) %2\n").arg(registros[i].Number).arg(registros[i].Description).toUtf8();
            std::fwrite(texto.constData(), 1, static_cast<size_t>(texto.size()), stderr);
        }
        throw;
    }
}

// velmo-sql passthrough FILE CONNECT SQL: SQL sent to the server as it stands, as one batch; the
// first result set that has columns is printed as query prints rows (a batch without one prints
// nothing). CONNECT is an ODBC connect string, or the name of a link or pass-through query of FILE
// whose connection is used.
int ComandoPassthrough(const Argumentos& argumentos) {
    if (argumentos.valores.size() != 2)
        throw ErroUso{QStringLiteral("passthrough precisa de CONEXAO e de uma instrução")};
    Motor::DatabasePtr banco =
        Motor::Engine().OpenDatabase(argumentos.arquivo, false, true, argumentos.Conexao());

    const QString alvo = argumentos.valores.at(0).trimmed();
    QString conexao = ConexaoDoItem(banco->TableDefs(), alvo);
    if (conexao.trimmed().isEmpty()) conexao = ConexaoDoItem(banco->QueryDefs(), alvo);
    if (conexao.trimmed().isEmpty()) {
        if (!alvo.contains(QLatin1Char('=')))
            throw ErroUso{QStringLiteral("não é uma cadeia de conexão ODBC nem um vínculo do banco: ") +
                          alvo};
        conexao = Motor::Odbc::ConexaoOdbc(alvo) ? alvo : QStringLiteral("ODBC;") + alvo;
    }
    EscreverErrosOdbc([&] {
        // An unnamed definition is never saved: the batch goes to the server as a pass-through query.
        Motor::QueryDefPtr consulta = banco->CreateQueryDef(QString(), argumentos.valores.at(1));
        consulta->setConnect(conexao);
        consulta->setODBCTimeout(kTempoLimite);
        Motor::RecordsetPtr registros = consulta->OpenRecordset();
        if (registros->Fields().Count() > 0) Escrever(*registros);
        registros->Close();
    });
    banco->Close();
    return kSucesso;
}

}  // namespace VelmoSql
