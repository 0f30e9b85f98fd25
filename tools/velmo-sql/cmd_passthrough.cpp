#include "dblayer/engine/constantes.h"
#include "dblayer/engine/local/banco_local.h"
#include "dblayer/engine/local/vinculos_odbc.h"
#include "dblayer/engine/odbc/cadeia_conexao.h"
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
    auto* local = dynamic_cast<Motor::Local::BancoLocal*>(banco.get());
    if (!local) throw ErroUso{QStringLiteral("este banco não aceita consultas de passagem")};

    Motor::Local::DefinicaoConsulta consulta;
    consulta.sql = argumentos.valores.at(1);
    consulta.tempoLimite = kTempoLimite;
    const QString alvo = argumentos.valores.at(0).trimmed();
    if (const QString doVinculo = Motor::Local::Vinculos::Conexao(*local, alvo); !doVinculo.isEmpty()) {
        consulta.conexao = doVinculo;
    } else if (const auto salva = local->CatalogoDoBanco().Consulta(alvo);
               salva && !salva->conexao.trimmed().isEmpty()) {
        consulta.conexao = salva->conexao;
    } else if (alvo.contains(QLatin1Char('='))) {
        consulta.conexao = Motor::Odbc::ConexaoOdbc(alvo) ? alvo : QStringLiteral("ODBC;") + alvo;
    } else {
        throw ErroUso{QStringLiteral("não é uma cadeia de conexão ODBC nem um vínculo do banco: ") + alvo};
    }
    EscreverErrosOdbc([&] {
        Motor::RecordsetPtr registros =
            Motor::Local::Vinculos::AbrirPassagem(*local, consulta, QStringLiteral("passthrough"));
        if (registros->Fields().Count() > 0) Escrever(*registros);
        registros->Close();
    });
    banco->Close();
    return kSucesso;
}

}  // namespace VelmoSql
