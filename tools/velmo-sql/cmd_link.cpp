#include "dblayer/engine/constantes.h"
#include "dblayer/engine/local/banco_local.h"
#include "dblayer/engine/local/vinculos_odbc.h"
#include "dblayer/engine/odbc/cadeia_conexao.h"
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
    auto* local = dynamic_cast<Motor::Local::BancoLocal*>(banco.get());
    if (!local) throw ErroUso{QStringLiteral("este banco não aceita vínculos")};
    QString conexao = argumentos.valores.at(1).trimmed();
    if (!Motor::Odbc::ConexaoOdbc(conexao)) conexao = QStringLiteral("ODBC;") + conexao;
    EscreverErrosOdbc([&] {
        Motor::Local::Vinculos::Criar(*local, argumentos.valores.at(0), conexao, argumentos.valores.value(2),
                                      Motor::dbAttachSavePWD);
    });
    banco->Close();
    return kSucesso;
}

}  // namespace VelmoSql
