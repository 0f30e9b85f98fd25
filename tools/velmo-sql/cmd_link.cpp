#include "engine/constantes.h"
#include "engine/objetos.h"
#include "engine/odbc/cadeia_conexao.h"
#include "tools/velmo-sql/comandos_odbc.h"

namespace VelmoSql {

// velmo-sql link FILE NAME CONNECT [SOURCE]: a link NAME to the server table SOURCE (NAME when
// omitted) of the ODBC data source CONNECT ("ODBC;" is added when missing). The link keeps the
// login (dbAttachSavePWD); its password is stored sealed.
int ComandoLink(const Argumentos& argumentos) {
    if (argumentos.valores.size() < 2 || argumentos.valores.size() > 3)
        throw ErroUso{QStringLiteral("link precisa de NOME CONEXAO [ORIGEM]")};
    Motor::DatabasePtr banco =
        Motor::Engine().OpenDatabase(argumentos.arquivo, false, false, argumentos.Conexao());
    QString conexao = argumentos.valores.at(1).trimmed();
    if (!Motor::Odbc::ConexaoOdbc(conexao)) conexao = QStringLiteral("ODBC;") + conexao;
    EscreverErrosOdbc([&] {
        // A table definition with a connect string becomes a link when appended.
        Motor::TableDefPtr vinculo = banco->CreateTableDef(argumentos.valores.at(0));
        vinculo->setConnect(conexao);
        vinculo->setSourceTableName(argumentos.valores.value(2));
        vinculo->setAttributes(Motor::dbAttachSavePWD);
        banco->TableDefs().Append(vinculo);
    });
    banco->Close();
    return kSucesso;
}

}  // namespace VelmoSql
