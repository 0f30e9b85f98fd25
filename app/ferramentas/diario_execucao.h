#pragma once
// The journal of an update run (or of an undo): one CSV file per run, in a folder beside the
// database, named by the run's date and time. Each changed product has a line with its values
// before and after, the rule and the time. A line is on disk before its product's change is
// committed (on a local file, every line before the run's transaction changes any row; on a server,
// every rule's lines before the run's first UPDATE: execucao_regra.h), so a run that stops at any point (an
// error, a killed process, a power cut) leaves a journal that names every product that may have changed. The
// undo reads a journal back and puts the "before" values back.

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QVariant>

#include <array>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

// The seven values a run writes into a product, in the order of kCamposAtualizados.
using ValoresProduto = std::array<QVariant, 7>;

// Whether two sets of a product's values are the same: the four numbers by value, the three dates
// as the wall clock they show, to the millisecond; a Null equals only a Null.
bool MesmosValores(const ValoresProduto& a, const ValoresProduto& b);

struct LinhaDiario {
    QDateTime quando;
    QString operacao;  // "atualizar" or "desfazer"
    QString regra;     // the rule's list text, or the journal being undone
    QString codigo;
    QString ncm;
    QString descricao;
    // The row's number in a local product table (SQLite's rowid), which tells apart rows that share
    // a code; 0 where the table has none the tool can read (a server's) and in journals written
    // before it was kept.
    qint64 registro = 0;
    ValoresProduto antes;
    ValoresProduto depois;
};

// A journal's lines as the file has them, for lines made from them without writing their fields
// again: the file's bytes and, for each line LerDiario gave (in its order), where its parts begin.
// Only for journals with the row's number (none for the earlier form).
struct TextoOriginalDiario {
    struct Linha {
        qsizetype codigo = 0;    // the code, NCM and description (up to the values before)
        qsizetype antes = 0;     // the seven values before
        qsizetype depois = 0;    // the seven values after
        qsizetype registro = 0;  // the row's number
        qsizetype fim = 0;       // the line's end, before its line break
    };
    QByteArray conteudo;
    std::vector<Linha> linhas;
};

// A line by reference to its parts: lines made from other lines' values (an undo's, from the
// journal it undoes) are written without copying them.
struct VistaLinhaDiario {
    const QDateTime& quando;
    const QString& operacao;
    const QString& regra;
    const QString& codigo;
    const QString& ncm;
    const QString& descricao;
    qint64 registro;
    const ValoresProduto& antes;
    const ValoresProduto& depois;
};

// A journal that cannot be read: the line it stopped at (1 is the header) and why.
class ErroDiario : public std::runtime_error {
public:
    ErroDiario(int linha, const QString& motivo);
    int Linha() const { return linha_; }
    const QString& Motivo() const { return motivo_; }

private:
    int linha_;
    QString motivo_;
};

inline const QString kOperacaoAtualizar = QStringLiteral("atualizar");
inline const QString kOperacaoDesfazer = QStringLiteral("desfazer");

class DiarioExecucao {
public:
    // Creates the journal of a run started at `inicio` in `pasta` (made when missing), as
    // "<operacao>_yyyy-MM-dd_HH-mm-ss.csv" (with "_2", "_3"... when that name is taken), with its
    // header line on disk. Raises Rotinas::ErroArquivo when the folder or the file cannot be made.
    static std::unique_ptr<DiarioExecucao> Criar(const QString& pasta, const QString& operacao,
                                                 const QDateTime& inicio);
    ~DiarioExecucao();

    QString Caminho() const { return arquivo_.fileName(); }
    // Appends the lines and returns once they are on disk; raises Rotinas::ErroArquivo otherwise.
    void Registrar(const std::vector<LinhaDiario>& linhas);
    void Registrar(const std::vector<VistaLinhaDiario>& linhas);
    // Appends, for each pair (first, last) of lines of `texto`, the line of `operacao` at `quando`
    // for `regra` that gives a product back what it held before a run: the first line's code, NCM,
    // description and row number, the last line's values after as its values before, the first
    // line's values before as its values after, each copied as the journal has it (read back, it
    // gives the value read from there). Returns once they are on disk; raises Rotinas::ErroArquivo
    // otherwise.
    void RegistrarInversas(const TextoOriginalDiario& texto,
                           const std::vector<std::pair<size_t, size_t>>& linhas, const QDateTime& quando,
                           const QString& operacao, const QString& regra);
    // Appends the lines without waiting for the disk (a run writes many rules' lines this way and
    // forces them all at once); Confirmar returns once every line appended so far is on disk. Both
    // raise Rotinas::ErroArquivo on failure.
    void Acrescentar(const std::vector<LinhaDiario>& linhas);
    // The same for one line: the lines are gathered and handed to the file a few hundred kilobytes
    // at a time (Confirmar, Cortar, Tamanho and every other writing take the gathered ones first).
    void Acrescentar(const VistaLinhaDiario& linha);
    void Confirmar();
    // Has the system start writing the lines appended so far, so that Confirmar waits less.
    void Adiantar();
    // The journal's size in bytes so far, and the cut back to an earlier size, on disk when it
    // returns: a run that stops takes out the lines of the rules it never ran.
    qint64 Tamanho() const { return arquivo_.pos() + pendente_.size(); }
    void Cortar(qint64 tamanho);

private:
    explicit DiarioExecucao(const QString& caminho);
    void Escrever(const QByteArray& bytes);
    void EscreverPendente();

    class Textos;
    QFile arquivo_;
    std::unique_ptr<Textos> textos_;
    QByteArray pendente_;  // lines appended one by one, not yet handed to the file
};

// The folder of the journals: "Diarios" beside the database file.
QString PastaDiarios(const QString& caminhoBanco);

// The header line of a journal (without the byte-order mark and line end).
QString CabecalhoDiario();

// Reads a journal written by DiarioExecucao (also one of the earlier form, without the row's
// number); raises ErroDiario (with the line) when it is not one, Rotinas::ErroArquivo when it
// cannot be opened. `progresso`, when given, is told of the lines read so far and of how many the
// file has, every few thousand lines (a window keeps itself painted there). `texto`, when given,
// receives the lines as the file has them.
std::vector<LinhaDiario> LerDiario(const QString& caminho,
                                   const std::function<void(qint64 lidos, qint64 total)>& progresso = {},
                                   TextoOriginalDiario* texto = nullptr);
