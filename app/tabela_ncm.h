#pragma once
// The official NCM table: which 8-digit codes are in force and what each means. The program carries
// the 2023 nomenclature as a resource; the user may give the government's current download instead
// (the "Tabela NCM vigente" JSON) or a CSV in the built-in form ("codigo;descricao"). A file is read
// whole and checked before it is used: a table that cannot be trusted is refused, never half taken.

#include <QDate>
#include <QString>
#include <QStringView>

#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <vector>

// A table file refused: the message names the file and says what is wrong, in Portuguese.
class ErroTabelaNCM : public std::runtime_error {
public:
    explicit ErroTabelaNCM(const QString& mensagem);
    const QString& Mensagem() const { return mensagem_; }

private:
    QString mensagem_;
};

class TabelaNCM {
public:
    // The table built into the program (read once, on first use).
    static std::shared_ptr<const TabelaNCM> Embutida();
    // Reads a table file (JSON or CSV, told apart by its content). Codes whose end date is before
    // `hoje` are not in force and are left out. Raises ErroTabelaNCM.
    static std::shared_ptr<const TabelaNCM> Ler(const QString& caminho, const QDate& hoje);
    // The same on bytes already read; `nome` is the file's name for the messages.
    static std::shared_ptr<const TabelaNCM> LerConteudo(const QByteArray& conteudo, const QString& nome,
                                                        const QDate& hoje);

    // How the window and the headless mode name the table: "Tabela NCM embutida (2023)",
    // "Tabela NCM: vigente em 02/12/2026", or the file's name for a file that gives no date.
    const QString& Nome() const { return nome_; }
    bool EmbutidaNoPrograma() const { return embutida_; }
    // The number of 8-digit codes in force.
    qsizetype Quantidade() const { return static_cast<qsizetype>(codigos_.size()); }

    // Whether eight digits are a code in force (anything else is not).
    bool Contem(QStringView codigo) const;
    // A rule's code (2 to 8 digits): an 8-digit code in force, or the start of at least one.
    bool ContemPrefixo(QStringView codigo) const;
    // The full description of a rule's code: the item's for 8 digits, the heading's (or level's)
    // for fewer; empty when the table has none.
    QString Descricao(QStringView codigo) const;
    // The short description: the last level's text, without its leading dashes.
    QString DescricaoCurta(QStringView codigo) const;

private:
    TabelaNCM() = default;
    // Sorts the codes and fills the look-ups; raises when there is no 8-digit code.
    void Concluir(const QString& arquivo);

    QString nome_;
    bool embutida_ = false;
    std::vector<QString> codigos_;  // 8-digit codes in force, sorted
    std::unordered_map<quint32, QString> descricoes_;
    // Texts of the levels above the items (2 to 7 digits), when the file gives them.
    std::unordered_map<QString, QString> niveis_;
};

// The name of a table's file for messages and for the settings' record.
QString NomeArquivoTabela(const QString& caminho);
