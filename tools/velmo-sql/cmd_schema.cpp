#include "engine/odbc/cadeia_conexao.h"
#include "tools/velmo-sql/comandos_esquema.h"

namespace VelmoSql {

namespace {

QString Booleano(bool valor) {
    return valor ? QStringLiteral("True") : QStringLiteral("False");
}

// A link's connect string with its password item hidden: the shell shows where a link points,
// never the login's secret.
QString ConexaoSemSenha(const QString& conexao) {
    if (!Motor::Odbc::ConexaoOdbc(conexao)) return conexao;
    std::vector<Motor::Odbc::ItemConexao> itens = Motor::Odbc::SepararConexao(conexao.mid(5));
    for (Motor::Odbc::ItemConexao& item : itens) {
        if (item.chave.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0 ||
            item.chave.compare(QLatin1String("PASSWORD"), Qt::CaseInsensitive) == 0)
            item.valor = QStringLiteral("***");
    }
    return conexao.left(5) + Motor::Odbc::JuntarConexao(itens);
}

QString Linha(const QStringList& colunas) {
    QStringList escapadas;
    for (const QString& coluna : colunas) escapadas << EscaparTexto(coluna);
    return escapadas.join(QLatin1Char('\t'));
}

}  // namespace

// velmo-sql schema FILE [TABLE]: without TABLE, the tables and links (name, connect string of a
// link with its password hidden); with TABLE, its fields (name, type code, size, default value,
// required) and, after an empty line, its indexes (name, fields, primary, unique, ignore-nulls).
// Tab-separated lines under a header line, as query prints its rows.
int ComandoSchema(const Argumentos& argumentos) {
    if (argumentos.valores.size() > 1) throw ErroUso{QStringLiteral("schema aceita no máximo uma tabela")};
    Motor::DatabasePtr banco =
        Motor::Engine().OpenDatabase(argumentos.arquivo, false, true, argumentos.Conexao());
    Motor::Colecao<Motor::TableDef>& tabelas = banco->TableDefs();
    if (argumentos.valores.isEmpty()) {
        EscreverLinha(Linha({QStringLiteral("name"), QStringLiteral("connect")}));
        for (int i = 0; i < tabelas.Count(); ++i) {
            const Motor::TableDefPtr tabela = tabelas.Item(i);
            EscreverLinha(Linha({tabela->Name(), ConexaoSemSenha(tabela->Connect())}));
        }
        banco->Close();
        return kSucesso;
    }
    const Motor::TableDefPtr tabela = tabelas.Item(argumentos.valores.front());
    EscreverLinha(Linha({QStringLiteral("field"), QStringLiteral("type"), QStringLiteral("size"),
                         QStringLiteral("default"), QStringLiteral("required")}));
    Motor::Colecao<Motor::Field>& campos = tabela->Fields();
    for (int i = 0; i < campos.Count(); ++i) {
        const Motor::FieldPtr campo = campos.Item(i);
        EscreverLinha(Linha({campo->Name(), QString::number(campo->Type()), QString::number(campo->Size()),
                             campo->DefaultValue(), Booleano(campo->Required())}));
    }
    EscreverLinha(QString());
    EscreverLinha(Linha({QStringLiteral("index"), QStringLiteral("fields"), QStringLiteral("primary"),
                         QStringLiteral("unique"), QStringLiteral("ignorenulls")}));
    Motor::Colecao<Motor::Index>& indices = tabela->Indexes();
    for (int i = 0; i < indices.Count(); ++i) {
        const Motor::IndexPtr indice = indices.Item(i);
        EscreverLinha(
            Linha({indice->Name(), indice->Fields().join(QLatin1Char(';')), Booleano(indice->Primary()),
                   Booleano(indice->Unique()), Booleano(indice->IgnoreNulls())}));
    }
    banco->Close();
    return kSucesso;
}

}  // namespace VelmoSql
