#include "app/ferramentas/exportacao_planilha.h"

#include "app/execucao_regra.h"
#include "app/ferramentas/exportacao_csv.h"
#include "util/motivo_arquivo.h"
#include "util/rotinas.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <locale.h>
#include <xlsxwriter.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

namespace {

// The most characters a spreadsheet cell holds, and the most rows a sheet has.
constexpr qsizetype kMaximoCaracteres = 32767;
constexpr qint64 kMaximoLinhas = 1048576;

// The columns, in the order of TitulosExportacao.
enum Coluna {
    kNcmRegra,
    kPalavras,
    kCodigo,
    kDescricao,
    kNcm,
    kBasePIS,
    kAliquotaPIS,
    kBaseCofins,
    kAliquotaCofins,
    kNovaBasePIS,
    kNovaAliquotaPIS,
    kNovaBaseCofins,
    kNovaAliquotaCofins,
    kNovaData,
    kColunas
};

// The workbook and its one sheet while rows are written. One abandoned after a failure or a stop is
// freed without being closed: closing would first pack every row written so far into the file (the
// temporary one, removed by its owner anyway), seconds of work on a large register.
class PlanilhaAberta {
public:
    explicit PlanilhaAberta(lxw_workbook* planilha) : planilha_(planilha) {}
    ~PlanilhaAberta() {
        if (!planilha_) return;
        // The rows of a constant-memory sheet wait in a temporary file that only closing closes.
        if (folha_ && folha_->optimize_tmpfile) {
            std::fclose(folha_->optimize_tmpfile);
            folha_->optimize_tmpfile = nullptr;
        }
        lxw_workbook_free(planilha_);
    }
    PlanilhaAberta(const PlanilhaAberta&) = delete;
    PlanilhaAberta& operator=(const PlanilhaAberta&) = delete;

    lxw_workbook* Planilha() const { return planilha_; }
    lxw_worksheet* AdicionarFolha(const char* nome) {
        folha_ = workbook_add_worksheet(planilha_, nome);
        return folha_;
    }
    // Writes the file; the workbook is gone afterwards, whatever the result.
    lxw_error Fechar() { return workbook_close(std::exchange(planilha_, nullptr)); }

private:
    lxw_workbook* planilha_;
    lxw_worksheet* folha_ = nullptr;
};

Rotinas::ErroArquivo Falha(const QString& caminho, const QString& motivo) {
    return Rotinas::ErroArquivo(
        Rotinas::ErroArquivo::ErroAcessoCaminho,
        QStringLiteral("Não foi possível gravar %1: %2").arg(QDir::toNativeSeparators(caminho), motivo));
}

class Escritor {
public:
    Escritor(lxw_workbook* planilha, lxw_worksheet* folha, const QString& caminho)
        : planilha_(planilha), folha_(folha), caminho_(caminho) {
        texto_ = workbook_add_format(planilha_);
        format_set_num_format(texto_, "@");
        data_ = workbook_add_format(planilha_);
        format_set_num_format(data_, "dd/mm/yyyy");
        cabecalho_ = workbook_add_format(planilha_);
        format_set_bold(cabecalho_);
        format_set_num_format(cabecalho_, "@");
    }

    lxw_format* Cabecalho() const { return cabecalho_; }

    // A text cell; a null value leaves the cell empty.
    void Texto(lxw_row_t linha, lxw_col_t coluna, const QVariant& valor, lxw_format* formato = nullptr) {
        if (!valor.isValid() || valor.isNull()) return;
        const QString texto = valor.toString();
        if (texto.size() > kMaximoCaracteres)
            throw Falha(caminho_, QStringLiteral("o texto da linha %1, coluna %2, passa de %3 caracteres, o "
                                                 "máximo de uma célula de planilha (use a exportação em CSV)")
                                      .arg(linha + 1)
                                      .arg(coluna + 1)
                                      .arg(kMaximoCaracteres));
        const QByteArray bytes = texto.toUtf8();
        Conferir(
            worksheet_write_string(folha_, linha, coluna, bytes.constData(), formato ? formato : texto_));
    }

    // A number cell; a value that is not a number is kept as text, a null leaves the cell empty.
    void Numero(lxw_row_t linha, lxw_col_t coluna, const QVariant& valor) {
        if (!valor.isValid() || valor.isNull()) return;
        bool numero = false;
        const double lido = valor.toDouble(&numero);
        if (!numero) {
            Texto(linha, coluna, valor);
            return;
        }
        Conferir(worksheet_write_number(folha_, linha, coluna, lido, nullptr));
    }

    void Data(lxw_row_t linha, lxw_col_t coluna, const QDate& dia) {
        lxw_datetime quando = {dia.year(), dia.month(), dia.day(), 0, 0, 0.0};
        Conferir(worksheet_write_datetime(folha_, linha, coluna, &quando, data_));
    }

private:
    void Conferir(lxw_error erro) const {
        if (erro != LXW_NO_ERROR)
            throw Falha(caminho_,
                        QStringLiteral("a planilha recusou um valor (erro %1 da biblioteca de planilhas)")
                            .arg(static_cast<int>(erro)));
    }

    lxw_workbook* planilha_;
    lxw_worksheet* folha_;
    QString caminho_;
    lxw_format* texto_ = nullptr;
    lxw_format* data_ = nullptr;
    lxw_format* cabecalho_ = nullptr;
};

// The library writes numbers with the C library's printf, which follows the locale's decimal
// separator: under pt_BR every number (and column width) would reach the XML with a comma, a file
// spreadsheet programs refuse or repair. While the file is written, this thread uses the C locale.
class LocaleC {
public:
    LocaleC() : c_(newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr))) {
        if (c_) anterior_ = uselocale(c_);
    }
    ~LocaleC() {
        if (!c_) return;
        uselocale(anterior_);
        freelocale(c_);
    }
    LocaleC(const LocaleC&) = delete;
    LocaleC& operator=(const LocaleC&) = delete;
    bool Ativo() const { return c_ != nullptr; }

private:
    locale_t c_;
    locale_t anterior_ = nullptr;
};

// A new file beside the destination for the library to write, made with the permissions any new
// file of the user gets (or those of the file it will replace); removed unless it was put in place.
class ArquivoProvisorio {
public:
    explicit ArquivoProvisorio(const QFileInfo& destino) {
        for (int tentativa = 0; tentativa < 100 && caminho_.isEmpty(); ++tentativa) {
            const QString nome = destino.absoluteDir().filePath(
                QStringLiteral(".%1.%2.tmp")
                    .arg(destino.fileName())
                    .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
            QFile arquivo(nome);
            if (arquivo.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                caminho_ = nome;
            else if (!QFileInfo::exists(nome))
                break;  // not a clash of names: the folder refuses it
        }
        if (!caminho_.isEmpty() && destino.exists()) QFile::setPermissions(caminho_, destino.permissions());
    }
    ~ArquivoProvisorio() {
        if (!caminho_.isEmpty()) QFile::remove(caminho_);
    }
    ArquivoProvisorio(const ArquivoProvisorio&) = delete;
    ArquivoProvisorio& operator=(const ArquivoProvisorio&) = delete;

    const QString& Caminho() const { return caminho_; }
    // Renames it over `destino`; false when that fails (it is then removed as usual).
    bool ColocarEm(const QFileInfo& destino) {
        std::error_code erro;
        std::filesystem::rename(
            std::filesystem::path(QFile::encodeName(caminho_).toStdString()),
            std::filesystem::path(QFile::encodeName(destino.absoluteFilePath()).toStdString()), erro);
        if (erro) return false;
        caminho_.clear();
        return true;
    }

private:
    QString caminho_;
};

}  // namespace

bool EhPlanilha(const QString& caminho) {
    return caminho.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive);
}

std::optional<qint32> ExportarProdutosPlanilha(Camada_BaseDados& base, const QStringList& regras,
                                               const ValoresAtualizacao& valores, const QString& caminho,
                                               const ProgressoExportacao& progresso) {
    const LocaleC locale;
    if (!locale.Ativo())
        throw Falha(caminho, QStringLiteral("os números não puderam ser escritos em formato padrão"));
    const QFileInfo destino(caminho);
    // The spreadsheet is written beside the file it replaces and renamed over it at the end, so a
    // failure never leaves half a file under the name.
    ArquivoProvisorio provisorio(destino);
    if (provisorio.Caminho().isEmpty()) throw Falha(caminho, Rotinas::MotivoFalhaGravacao(caminho));
    const QByteArray nomeProvisorio = QFile::encodeName(provisorio.Caminho());

    // Rows go to disk as they are written: a register of hundreds of thousands of products does
    // not have to fit in memory twice.
    lxw_workbook_options opcoes = {};
    opcoes.constant_memory = LXW_TRUE;
    PlanilhaAberta planilha(workbook_new_opt(nomeProvisorio.constData(), &opcoes));
    if (!planilha.Planilha()) throw Falha(caminho, Rotinas::MotivoFalhaGravacao(caminho));
    lxw_worksheet* folha = planilha.AdicionarFolha("Produtos");
    if (!folha) throw Falha(caminho, QStringLiteral("a planilha não pôde ser criada"));
    Escritor escritor(planilha.Planilha(), folha, caminho);

    const double larguras[kColunas] = {12, 30, 16, 50, 12, 10, 12, 11, 14, 13, 16, 16, 19, 12};
    for (int coluna = 0; coluna < kColunas; ++coluna)
        worksheet_set_column(folha, static_cast<lxw_col_t>(coluna), static_cast<lxw_col_t>(coluna),
                             larguras[coluna], nullptr);
    worksheet_freeze_panes(folha, 1, 0);
    const QStringList titulos = TitulosExportacao();
    for (int coluna = 0; coluna < kColunas; ++coluna)
        escritor.Texto(0, static_cast<lxw_col_t>(coluna), titulos[coluna], escritor.Cabecalho());

    qint64 linha = 0;
    const bool inteiro = LerProdutosExportacao(
        base, regras,
        [&](const ProdutoExportado& produto) {
            if (++linha >= kMaximoLinhas)
                throw Falha(caminho,
                            QStringLiteral("mais de %1 produtos, o máximo de linhas de uma planilha (use "
                                           "a exportação em CSV)")
                                .arg(kMaximoLinhas - 1));
            const auto l = static_cast<lxw_row_t>(linha);
            escritor.Texto(l, kNcmRegra, produto.codigoRegra);
            escritor.Texto(l, kPalavras, produto.palavrasChave);
            escritor.Texto(l, kCodigo, produto.codigo);
            escritor.Texto(l, kDescricao, produto.descricao);
            escritor.Texto(l, kNcm, produto.ncm);
            escritor.Numero(l, kBasePIS, produto.basePIS);
            escritor.Numero(l, kAliquotaPIS, produto.aliquotaPIS);
            escritor.Numero(l, kBaseCofins, produto.baseCofins);
            escritor.Numero(l, kAliquotaCofins, produto.aliquotaCofins);
            escritor.Numero(l, kNovaBasePIS, 100);
            escritor.Numero(l, kNovaAliquotaPIS, valores.aliquotaPIS);
            escritor.Numero(l, kNovaBaseCofins, 100);
            escritor.Numero(l, kNovaAliquotaCofins, valores.aliquotaCofins);
            escritor.Data(l, kNovaData, valores.hoje);
        },
        progresso);
    if (!inteiro) return std::nullopt;
    worksheet_autofilter(folha, 0, 0, static_cast<lxw_row_t>(linha), kColunas - 1);

    const lxw_error fechamento = planilha.Fechar();
    if (fechamento != LXW_NO_ERROR) throw Falha(caminho, Rotinas::MotivoFalhaGravacao(caminho));
    if (!provisorio.ColocarEm(destino)) throw Falha(caminho, Rotinas::MotivoFalhaGravacao(caminho));
    return static_cast<qint32>(linha);
}
