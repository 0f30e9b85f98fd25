/*
 * Runs the query command. It opens the file with the arguments' connection and opens the one
 * statement as a snapshot. It then writes a header of escaped field names and one line per record,
 * each value passed through FormatarValor and the values joined by tabs. The recordset and the
 * database are closed after the last row.
 */
#include "tools/velmo-sql/comandos.h"

namespace VelmoSql {

// velmo-sql query FILE [--password P] SQL: the rows as tab-separated lines under a header line of
// field names.
int ComandoQuery(const Argumentos& argumentos) {
    if (argumentos.valores.size() != 1)
        throw ErroUso{QStringLiteral("query precisa de exatamente uma instrução")};
    Motor::DatabasePtr banco =
        Motor::Engine().OpenDatabase(argumentos.arquivo, false, true, argumentos.Conexao());
    Motor::RecordsetPtr registros = banco->OpenRecordset(argumentos.valores.front(), Motor::dbOpenSnapshot);
    Motor::Colecao<Motor::Field>& campos = registros->Fields();
    QStringList linha;
    for (int i = 0; i < campos.Count(); ++i) linha << EscaparTexto(campos.Item(i)->Name());
    EscreverLinha(linha.join(QLatin1Char('\t')));
    while (!registros->Eof()) {
        linha.clear();
        for (int i = 0; i < campos.Count(); ++i) linha << FormatarValor(campos.Item(i)->Value());
        EscreverLinha(linha.join(QLatin1Char('\t')));
        registros->MoveNext();
    }
    registros->Close();
    banco->Close();
    return kSucesso;
}

}  // namespace VelmoSql
