/*
 * Builds the table of velmo-sql commands, where each entry holds a name, the usage text shown
 * after it and the function that runs it; the demo entry carries a fourth value set to true. The
 * table is a function-local static, built once on the first call and returned by reference, so
 * every caller sees the same entries in the listed order.
 */
#include "tools/velmo-sql/comandos.h"
#include "tools/velmo-sql/comandos_esquema.h"
#include "tools/velmo-sql/comandos_odbc.h"

namespace VelmoSql {

const std::vector<Comando>& Comandos() {
    static const std::vector<Comando> comandos = {
        {"create", "ARQUIVO   (cria um banco vazio)", &ComandoCreate},
        {"exec",
         "ARQUIVO SQL [SQL ...]   (executa as instruções; um único - lê as instruções da entrada "
         "padrão, uma por linha)",
         &ComandoExec},
        {"query", "ARQUIVO SQL   (as linhas de uma consulta, separadas por tabulação)", &ComandoQuery},
        {"schema", "ARQUIVO [TABELA]   (as tabelas e os vínculos, ou os campos e índices de uma tabela)",
         &ComandoSchema},
        {"link",
         "ARQUIVO NOME CONEXAO [ORIGEM]   (o vínculo NOME com a tabela ORIGEM de um servidor, por ODBC)",
         &ComandoLink},
        {"passthrough",
         "ARQUIVO CONEXAO SQL   (SQL enviado ao servidor como um lote; CONEXAO: uma cadeia de "
         "conexão ODBC ou um vínculo do ARQUIVO)",
         &ComandoPassthrough},
        {"demo",
         "ARQUIVO [--produtos N] [--seed S]   (um banco de demonstração com N produtos, padrão 5000)",
         &ComandoDemo, true},
    };
    return comandos;
}

}  // namespace VelmoSql
