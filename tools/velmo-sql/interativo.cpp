/*
 * Runs the interactive shell: a readline loop gathers input lines into a pending buffer, cuts off
 * each statement at a ';' that lies outside quotes and brackets, and hands it to a Sessao over one
 * database opened at the start. Sessao opens a snapshot recordset for statements whose first word
 * is SELECT or TRANSFORM, executes every other statement, and answers the dot commands. Besides
 * the database, its only state is the output mode: an aligned table or ';'-separated CSV. Table
 * output measures the first kLinhasParaLarguras rows to set the column widths and then streams the
 * rest. History is loaded from the home directory before the loop and written back after it, and
 * the database is closed last.
 */
#include "tools/velmo-sql/interativo.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <editline/readline.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace VelmoSql {

namespace {

// The form chosen by .modo. Tabela pads the columns and prints NULL for nulls; Csv joins the
// fields with ';' and leaves nulls empty.
enum class Modo { Tabela, Csv };

// Rows whose widths set the table's columns; later rows follow those widths (a wider cell pushes
// only its own line), so a long result is printed as it is read, not held whole.
constexpr int kLinhasParaLarguras = 500;

// Flushes at once, so that a message keeps its place among the results. Executar flushes standard
// output before calling this for the same reason.
void Erro(const QString& texto) {
    const QByteArray bytes = texto.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

// The history file is per user, in the home directory, and shared by every session that user runs.
QString ArquivoHistorico() { return QDir::homePath() + QStringLiteral("/.velmo_sql_historico"); }

// The position just past the first ';' that ends a statement in `texto` (outside quoted texts,
// quoted names and brackets), or -1.
qsizetype FimInstrucao(const QString& texto) {
    // aberto holds the closing character awaited inside a quoted text, a quoted name or brackets;
    // null means outside. A doubled quote closes and reopens, so it still scans correctly.
    // Example: for SELECT ';'; the ';' at index 8 is quoted, the one at index 10 is not, and the
    // result is 11.
    QChar aberto;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (!aberto.isNull()) {
            if (c == aberto) aberto = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) aberto = c;
        else if (c == QLatin1Char('[')) aberto = QLatin1Char(']');
        else if (c == QLatin1Char(';')) return i + 1;
    }
    return -1;
}

// Decides by the first word alone, after stripping leading parentheses, so "(select ..." counts. A
// statement with any other first word is executed, and its affected-row count is reported.
bool DevolveLinhas(const QString& sql) {
    QString inicio = sql.trimmed();
    while (inicio.startsWith(QLatin1Char('('))) inicio = inicio.mid(1).trimmed();
    // The text before the first whitespace character, upper-cased, so the comparison ignores case.
    const QString palavra = inicio.section(QRegularExpression(QStringLiteral("\\s")), 0, 0).toUpper();
    return palavra == QLatin1String("SELECT") || palavra == QLatin1String("TRANSFORM");
}

// A numeric value right-aligns its whole table column; one such value among the measured rows is
// enough.
bool Numerico(const QVariant& valor) {
    switch (valor.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
            return true;
        default:
            return false;
    }
}

// Quotes a field only when it holds the separator ';', a quote or a line break, and doubles the
// quotes inside. Example: a"b;c becomes "a""b;c".
QString CampoCsv(const QString& texto) {
    if (!texto.contains(QLatin1Char(';')) && !texto.contains(QLatin1Char('"')) &&
        !texto.contains(QLatin1Char('\n')) && !texto.contains(QLatin1Char('\r')))
        return texto;
    QString dobrado = texto;
    dobrado.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + dobrado + QLatin1Char('"');
}

QString Valor(const QVariant& valor, Modo modo) {
    // An empty CSV field also comes out for empty text, because CampoCsv leaves an empty string
    // unquoted.
    if (!valor.isValid() || valor.isNull()) return modo == Modo::Csv ? QString() : QStringLiteral("NULL");
    // In Csv mode, text goes out unescaped, because CampoCsv's quoting already carries its quotes
    // and line breaks. Every other type goes through FormatarValor.
    if (modo == Modo::Csv && valor.typeId() == QMetaType::QString) return valor.toString();
    return FormatarValor(valor);
}

class Sessao {
public:
    explicit Sessao(Motor::DatabasePtr banco) : banco_(std::move(banco)) {}

    // Runs one complete statement (without its ';'); errors are printed and the session goes on.
    void Executar(const QString& sql) {
        // Engine errors never leave Executar, so one failing statement does not end the session or
        // drop the statements after it on the same line.
        try {
            if (DevolveLinhas(sql)) {
                Imprimir(banco_->OpenRecordset(sql, Motor::dbOpenSnapshot));
            } else {
                banco_->Execute(sql, Motor::dbFailOnError);
                // The count comes from the Execute just above, so it must be read before any other
                // statement runs.
                const long afetados = banco_->RecordsAffected();
                EscreverLinha(afetados == 1 ? QStringLiteral("1 linha afetada")
                                            : QStringLiteral("%1 linhas afetadas").arg(afetados));
            }
        } catch (const Motor::ErroEngine& erro) {
            // Results already written must reach the terminal before the error line, because the
            // two go to different streams.
            std::fflush(stdout);
            Erro(QStringLiteral("erro %1: %2").arg(erro.Number()).arg(erro.Description()));
        }
        std::fflush(stdout);
    }

    // A line that starts with '.'; false for .sair.
    bool Ponto(const QString& linha) {
        // SkipEmptyParts lets extra spaces pass. Only the command word is lower-cased, so ".MODO
        // csv" works but ".modo CSV" is refused.
        const QStringList partes = linha.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString comando = partes.value(0).toLower();
        try {
            // The false return makes SessaoInterativa leave its loop.
            if (comando == QLatin1String(".sair")) return false;
            if (comando == QLatin1String(".tabelas") && partes.size() == 1) {
                Tabelas();
            } else if (comando == QLatin1String(".esquema") && partes.size() <= 2) {
                // With no name, value(1) is empty, and Esquema then lists every table.
                Esquema(partes.value(1));
            } else if (comando == QLatin1String(".modo") && partes.size() == 2 &&
                       (partes[1] == QLatin1String("tabela") || partes[1] == QLatin1String("csv"))) {
                modo_ = partes[1] == QLatin1String("csv") ? Modo::Csv : Modo::Tabela;
            } else if (comando == QLatin1String(".ajuda")) {
                Ajuda();
            } else {
                Erro(QStringLiteral("comando desconhecido: %1 (.ajuda lista os comandos)").arg(linha.trimmed()));
            }
        } catch (const Motor::ErroEngine& erro) {
            // Engine errors raised while reading the object model are printed the same way as
            // statement errors, and the session goes on.
            Erro(QStringLiteral("erro %1: %2").arg(erro.Number()).arg(erro.Description()));
        }
        std::fflush(stdout);
        return true;
    }

    void Fechar() { banco_->Close(); }

private:
    static void Ajuda() {
        EscreverLinha(QStringLiteral(
            "Instruções SQL terminam com ';' e podem ocupar várias linhas.\n"
            ".tabelas               as tabelas e os vínculos do banco\n"
            ".esquema [TABELA]      os campos e índices de uma tabela (ou de todas)\n"
            ".modo tabela|csv       a forma da saída (tabela alinhada ou CSV separado por ';')\n"
            ".ajuda                 esta lista\n"
            ".sair                  encerra (também Ctrl+D)"));
    }

    // A link is told apart from a local table by a non-empty Connect string.
    void Tabelas() {
        Motor::Colecao<Motor::TableDef>& tabelas = banco_->TableDefs();
        std::vector<std::vector<QString>> linhas;
        for (int i = 0; i < tabelas.Count(); ++i) {
            const Motor::TableDefPtr tabela = tabelas.Item(i);
            linhas.push_back({tabela->Name(), tabela->Connect().isEmpty() ? QStringLiteral("tabela")
                                                                         : QStringLiteral("vínculo")});
        }
        Grade({QStringLiteral("nome"), QStringLiteral("tipo")}, {false, false}, linhas);
    }

    void Esquema(const QString& nome) {
        Motor::Colecao<Motor::TableDef>& tabelas = banco_->TableDefs();
        // Tables are separated by one blank line, with none before the first.
        if (nome.isEmpty()) {
            for (int i = 0; i < tabelas.Count(); ++i) {
                if (i) EscreverLinha(QString());
                EsquemaTabela(tabelas.Item(i));
            }
            return;
        }
        EsquemaTabela(tabelas.Item(nome));
    }

    // The type column is the engine's numeric type code, right-aligned like the size. The index
    // grid is printed only when the table has indexes, with each index's fields joined by ';'.
    void EsquemaTabela(const Motor::TableDefPtr& tabela) {
        EscreverLinha(QStringLiteral("Tabela %1").arg(tabela->Name()));
        std::vector<std::vector<QString>> linhas;
        Motor::Colecao<Motor::Field>& campos = tabela->Fields();
        for (int i = 0; i < campos.Count(); ++i) {
            const Motor::FieldPtr campo = campos.Item(i);
            linhas.push_back({campo->Name(), QString::number(campo->Type()), QString::number(campo->Size()),
                              campo->Required() ? QStringLiteral("sim") : QStringLiteral("não"),
                              campo->DefaultValue()});
        }
        Grade({QStringLiteral("campo"), QStringLiteral("tipo"), QStringLiteral("tamanho"),
               QStringLiteral("obrigatório"), QStringLiteral("padrão")},
              {false, true, true, false, false}, linhas);
        linhas.clear();
        Motor::Colecao<Motor::Index>& indices = tabela->Indexes();
        for (int i = 0; i < indices.Count(); ++i) {
            const Motor::IndexPtr indice = indices.Item(i);
            linhas.push_back({indice->Name(), indice->Fields().join(QLatin1Char(';')),
                              indice->Primary() ? QStringLiteral("sim") : QStringLiteral("não"),
                              indice->Unique() ? QStringLiteral("sim") : QStringLiteral("não")});
        }
        if (!linhas.empty())
            Grade({QStringLiteral("índice"), QStringLiteral("campos"), QStringLiteral("primário"),
                   QStringLiteral("único")},
                  {false, false, false, false}, linhas);
    }

    // In CSV mode, rows are written as they are read and no row count follows. In table mode, up
    // to kLinhasParaLarguras rows are buffered to size the columns, then the rest are streamed
    // with those widths.
    void Imprimir(Motor::RecordsetPtr registros) {
        Motor::Colecao<Motor::Field>& campos = registros->Fields();
        const int n = campos.Count();
        std::vector<QString> nomes;
        for (int i = 0; i < n; ++i) nomes.push_back(campos.Item(i)->Name());
        long total = 0;
        if (modo_ == Modo::Csv) {
            QStringList linha;
            for (const QString& nome : nomes) linha << CampoCsv(nome);
            EscreverLinha(linha.join(QLatin1Char(';')));
            for (; !registros->Eof(); registros->MoveNext(), ++total) {
                linha.clear();
                for (int i = 0; i < n; ++i) linha << CampoCsv(Valor(campos.Item(i)->Value(), modo_));
                EscreverLinha(linha.join(QLatin1Char(';')));
            }
            registros->Close();
            return;
        }
        // Starts with every column left-aligned; ler turns a column right-aligned the first time
        // it sees a numeric value there.
        std::vector<bool> aDireita(static_cast<size_t>(n), false);
        std::vector<std::vector<QString>> linhas;
        // Reads the current row, then advances, so each call consumes exactly one record.
        auto ler = [&] {
            std::vector<QString> linha;
            for (int i = 0; i < n; ++i) {
                const QVariant valor = campos.Item(i)->Value();
                if (Numerico(valor)) aDireita[static_cast<size_t>(i)] = true;
                linha.push_back(Valor(valor, modo_));
            }
            registros->MoveNext();
            return linha;
        };
        while (!registros->Eof() && linhas.size() < kLinhasParaLarguras) linhas.push_back(ler());
        // Grade prints the header, the rule and the buffered rows, and returns the widths that
        // every later row reuses. With 501 rows, 500 are measured and the 501st is padded to their
        // widths. A wider cell in the 501st row is not cut and only lengthens that row's line.
        std::vector<int> larguras = Grade(nomes, aDireita, linhas);
        total = static_cast<long>(linhas.size());
        while (!registros->Eof()) {
            EscreverLinha(LinhaGrade(ler(), larguras, aDireita));
            ++total;
        }
        registros->Close();
        // "(1 linha)" for exactly one row, and the plural form for every other count, including 0.
        EscreverLinha(total == 1 ? QStringLiteral("(1 linha)") : QStringLiteral("(%1 linhas)").arg(total));
    }

    // Cells are escaped before padding, matching the escaped lengths Grade measured. Trailing
    // spaces are cut, so a left-aligned last column adds no padding.
    static QString LinhaGrade(const std::vector<QString>& celulas, const std::vector<int>& larguras,
                              const std::vector<bool>& aDireita) {
        QStringList partes;
        for (size_t i = 0; i < celulas.size(); ++i) {
            QString celula = EscaparTexto(celulas[i]);
            partes << (aDireita[i] ? celula.rightJustified(larguras[i]) : celula.leftJustified(larguras[i]));
        }
        QString linha = partes.join(QStringLiteral(" | "));
        while (linha.endsWith(QLatin1Char(' '))) linha.chop(1);
        return linha;
    }

    // A header, a rule and the rows, in columns as wide as their widest cell. Returns the widths.
    std::vector<int> Grade(const std::vector<QString>& titulos, const std::vector<bool>& aDireita,
                           const std::vector<std::vector<QString>>& linhas) {
        // Widths start at the title lengths and grow to the longest escaped cell. Example: title
        // "nome" is 4 wide, and a cell holding a tab escapes to 5 characters for "ab\tc", making
        // the column 5 wide.
        std::vector<int> larguras;
        for (const QString& titulo : titulos) larguras.push_back(static_cast<int>(titulo.size()));
        for (const std::vector<QString>& linha : linhas)
            for (size_t i = 0; i < linha.size(); ++i)
                larguras[i] = std::max(larguras[i], static_cast<int>(EscaparTexto(linha[i]).size()));
        QStringList cabecalho;
        QStringList regua;
        for (size_t i = 0; i < titulos.size(); ++i) {
            // Titles are always left-aligned, even over right-aligned numeric columns.
            cabecalho << titulos[i].leftJustified(larguras[i]);
            // The dashes are joined by "-+-", so each '+' falls under the '|' of " | " in the
            // header.
            regua << QString(larguras[i], QLatin1Char('-'));
        }
        QString linhaCabecalho = cabecalho.join(QStringLiteral(" | "));
        while (linhaCabecalho.endsWith(QLatin1Char(' '))) linhaCabecalho.chop(1);
        EscreverLinha(linhaCabecalho);
        EscreverLinha(regua.join(QStringLiteral("-+-")));
        for (const std::vector<QString>& linha : linhas) EscreverLinha(LinhaGrade(linha, larguras, aDireita));
        return larguras;
    }

    Motor::DatabasePtr banco_;
    Modo modo_ = Modo::Tabela;
};

}  // namespace

// A database that fails to open returns kErroMotor before the history file is touched.
int SessaoInterativa(const Argumentos& argumentos) {
    Motor::DatabasePtr banco;
    try {
        banco = Motor::Engine().OpenDatabase(argumentos.arquivo, false, false, argumentos.Conexao());
    } catch (const Motor::ErroEngine& erro) {
        Erro(QStringLiteral("erro %1: %2").arg(erro.Number()).arg(erro.Description()));
        return kErroMotor;
    }
    Sessao sessao(std::move(banco));

    rl_readline_name = "velmo-sql";
    using_history();
    // Keeps only the latest 1000 entries, in memory and so in the file written at the end.
    stifle_history(1000);
    const QByteArray historico = QFile::encodeName(ArquivoHistorico());
    // The result is not checked, so a first session with no history file starts with an empty
    // history.
    read_history(historico.constData());
    EscreverLinha(QStringLiteral("velmo-sql: %1 aberto. Instruções terminam com ';'; .ajuda lista os comandos.")
                      .arg(QDir::toNativeSeparators(argumentos.arquivo)));
    std::fflush(stdout);

    QString pendente;
    for (;;) {
        // readline returns a malloc'd string, freed here with free. It returns null at end of
        // input (Ctrl+D), which ends the loop.
        std::unique_ptr<char, decltype(&std::free)> lida(
            readline(pendente.isEmpty() ? "velmo-sql> " : "       ...> "), &std::free);
        if (!lida) break;
        const QString linha = QString::fromUtf8(lida.get());
        // Dot commands are recognised only at the start of a statement; inside a pending
        // statement, a line starting with '.' is SQL text.
        if (pendente.isEmpty() && linha.trimmed().startsWith(QLatin1Char('.'))) {
            add_history(lida.get());
            if (!sessao.Ponto(linha.trimmed())) break;
            continue;
        }
        // Blank lines are skipped only between statements; inside one, they are kept as line
        // breaks.
        if (pendente.isEmpty() && linha.trimmed().isEmpty()) continue;
        pendente += pendente.isEmpty() ? linha : QLatin1Char('\n') + linha;
        // Runs every complete statement in the buffer, so "a; b;" on one line executes both, and
        // text after the last ';' stays pending.
        for (qsizetype fim = FimInstrucao(pendente); fim >= 0; fim = FimInstrucao(pendente)) {
            // Example: a buffer "SELECT 1; SEL" has fim 9. The statement is "SELECT 1" without its
            // ';', and "SEL" waits for more lines.
            const QString instrucao = pendente.left(fim - 1).trimmed();
            pendente = pendente.mid(fim).trimmed();
            // A lone ';' is dropped without touching history or the engine.
            if (instrucao.isEmpty()) continue;
            // A multi-line statement enters history as one entry, with its ';' added back so it
            // can be recalled and run as it is.
            add_history((instrucao + QLatin1Char(';')).toUtf8().constData());
            sessao.Executar(instrucao);
        }
    }
    // Reached both by .sair and by end of input, so the history of either exit is saved.
    write_history(historico.constData());
    if (!pendente.trimmed().isEmpty()) Erro(QStringLiteral("velmo-sql: instrução sem ';' no fim não executada"));
    sessao.Fechar();
    // Returns success even when statements failed; only a failed open gives kErroMotor.
    return kSucesso;
}

}  // namespace VelmoSql
