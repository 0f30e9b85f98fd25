#include "app/ferramentas/diario_execucao.h"

#include "app/ferramentas/arquivo_csv.h"
#include "app/execucao_regra.h"
#include "util/arquivo_duravel.h"
#include "util/rotinas.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cstring>

namespace {

// Columns of the values: numbers for the first four fields, dates for the last three.
constexpr int kNumeros = 4;
constexpr int kValores = 7;
constexpr int kFixos = 6;  // time, operation, rule, code, NCM, description
constexpr int kColunas = kFixos + 2 * kValores;

const QString kFormatoHora = QStringLiteral("dd/MM/yyyy HH:mm:ss");

QString Valor(const QVariant& valor, int campo) {
    return campo < kNumeros ? ArquivoCSV::Numero(valor) : ArquivoCSV::Data(valor);
}

// A text on one line: the journal is read back line by line.
QString UmaLinha(QString texto) {
    texto.replace(QLatin1Char('\r'), QLatin1Char(' '));
    texto.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return texto;
}

}  // namespace

// The texts of a line's fields, each through ArquivoCSV::Campo, joined by ";". The lines of a run share
// their time, rule and values after, and most values before repeat from line to line, so each
// column keeps its last value and that value's text.
class DiarioExecucao::Textos {
public:
    void Acrescentar(const LinhaDiario& linha, QString& texto) {
        if (linha.quando != quando_) {
            quando_ = linha.quando;
            textoQuando_ = ArquivoCSV::Campo(quando_.toString(kFormatoHora));
        }
        texto += textoQuando_;
        Separar(texto, Repetido(operacao_, linha.operacao));
        Separar(texto, Repetido(regra_, linha.regra));
        Separar(texto, ArquivoCSV::Campo(UmaLinha(linha.codigo)));
        Separar(texto, ArquivoCSV::Campo(UmaLinha(linha.ncm)));
        Separar(texto, ArquivoCSV::Campo(UmaLinha(linha.descricao)));
        for (int lado = 0; lado < 2; ++lado) {
            const ValoresProduto& valores = lado == 0 ? linha.antes : linha.depois;
            for (int campo = 0; campo < kValores; ++campo) {
                Ultimo& ultimo = valores_[static_cast<size_t>(lado * kValores + campo)];
                const QVariant& valor = valores[static_cast<size_t>(campo)];
                if (!ultimo.lido || !Identicos(valor, ultimo.valor))
                    ultimo = {valor, ArquivoCSV::Campo(Valor(valor, campo)), true};
                Separar(texto, ultimo.texto);
            }
        }
        texto += QStringLiteral("\r\n");
    }

private:
    struct Ultimo {
        QVariant valor;
        QString texto;
        bool lido = false;
    };
    struct TextoLembrado {
        QString original;
        QString texto;
        bool lido = false;
    };
    // The same value to the bit (a number is never taken for another that compares equal, such as
    // -0 for 0).
    static bool Identicos(const QVariant& a, const QVariant& b) {
        if (a.typeId() != b.typeId() || a.isNull() != b.isNull()) return false;
        if (a.isNull()) return true;
        if (a.typeId() == QMetaType::Double) {
            const double x = a.toDouble();
            const double y = b.toDouble();
            return std::memcmp(&x, &y, sizeof x) == 0;
        }
        return a == b;
    }
    static void Separar(QString& texto, const QString& campo) {
        texto += QLatin1Char(';');
        texto += campo;
    }
    static const QString& Repetido(TextoLembrado& lembrado, const QString& original) {
        if (!lembrado.lido || lembrado.original != original)
            lembrado = {original, ArquivoCSV::Campo(UmaLinha(original)), true};
        return lembrado.texto;
    }

    QDateTime quando_;
    QString textoQuando_;
    TextoLembrado operacao_;
    TextoLembrado regra_;
    std::array<Ultimo, 2 * kValores> valores_;
};

namespace {

[[noreturn]] void FalhaGravacao(const QFile& arquivo) {
    throw Rotinas::ErroArquivo(Rotinas::ErroArquivo::ErroAcessoCaminho,
                               QStringLiteral("Não foi possível gravar o diário %1: %2")
                                   .arg(QDir::toNativeSeparators(arquivo.fileName()), arquivo.errorString()));
}

}  // namespace

ErroDiario::ErroDiario(int linha, const QString& motivo)
    : std::runtime_error(QStringLiteral("linha %1: %2").arg(linha).arg(motivo).toStdString()),
      linha_(linha),
      motivo_(motivo) {}

QString CabecalhoDiario() {
    QStringList colunas = {QStringLiteral("Data e hora"), QStringLiteral("Operação"),
                           QStringLiteral("Regra"),       QStringLiteral("Código"),
                           QStringLiteral("NCM"),         QStringLiteral("Descrição")};
    for (const char* sufixo : {" antes", " depois"})
        for (const char* campo : kCamposAtualizados)
            colunas << QString::fromLatin1(campo) + QString::fromLatin1(sufixo);
    return ArquivoCSV::Linha(colunas);
}

QString PastaDiarios(const QString& caminhoBanco) {
    return QFileInfo(caminhoBanco).absoluteDir().filePath(QStringLiteral("Diarios"));
}

DiarioExecucao::DiarioExecucao(const QString& caminho)
    : arquivo_(caminho), textos_(std::make_unique<Textos>()) {}

DiarioExecucao::~DiarioExecucao() = default;

std::unique_ptr<DiarioExecucao> DiarioExecucao::Criar(const QString& pasta, const QString& operacao,
                                                      const QDateTime& inicio) {
    if (!QDir().mkpath(pasta))
        throw Rotinas::ErroArquivo(Rotinas::ErroArquivo::ErroAcessoCaminho,
                                   QStringLiteral("Não foi possível criar a pasta dos diários %1")
                                       .arg(QDir::toNativeSeparators(pasta)));
    const QString base = operacao + inicio.toString(QStringLiteral("_yyyy-MM-dd_HH-mm-ss"));
    for (int vez = 1;; ++vez) {
        const QString nome =
            vez == 1 ? base + QStringLiteral(".csv") : base + QStringLiteral("_%1.csv").arg(vez);
        std::unique_ptr<DiarioExecucao> diario(new DiarioExecucao(QDir(pasta).filePath(nome)));
        // NewOnly: a journal is never written over, not even by a run that started in the same second.
        if (diario->arquivo_.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            diario->Escrever(QByteArray(ArquivoCSV::kBOM) +
                             (CabecalhoDiario() + QStringLiteral("\r\n")).toUtf8());
            diario->Confirmar();
            return diario;
        }
        if (!QFileInfo::exists(diario->Caminho()) || vez >= 1000) FalhaGravacao(diario->arquivo_);
    }
}

void DiarioExecucao::Escrever(const QByteArray& bytes) {
    if (arquivo_.write(bytes) != bytes.size()) FalhaGravacao(arquivo_);
}

void DiarioExecucao::Confirmar() {
    if (!Rotinas::ForcarParaDisco(arquivo_)) FalhaGravacao(arquivo_);
}

void DiarioExecucao::Adiantar() {
    if (!Rotinas::AdiantarParaDisco(arquivo_)) FalhaGravacao(arquivo_);
}

void DiarioExecucao::Cortar(qint64 tamanho) {
    if (tamanho >= arquivo_.pos()) return;
    if (!arquivo_.flush() || !arquivo_.resize(tamanho) || !arquivo_.seek(tamanho)) FalhaGravacao(arquivo_);
    Confirmar();
}

void DiarioExecucao::Acrescentar(const std::vector<LinhaDiario>& linhas) {
    if (linhas.empty()) return;
    QString texto;
    for (const LinhaDiario& linha : linhas) textos_->Acrescentar(linha, texto);
    Escrever(texto.toUtf8());
}

void DiarioExecucao::Registrar(const std::vector<LinhaDiario>& linhas) {
    if (linhas.empty()) return;
    Acrescentar(linhas);
    Confirmar();
}

std::vector<LinhaDiario> LerDiario(const QString& caminho) {
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw Rotinas::ErroArquivo(Rotinas::ErroArquivo::ArquivoNaoEncontrado,
                                   QStringLiteral("Não foi possível abrir o diário %1: %2")
                                       .arg(QDir::toNativeSeparators(caminho), arquivo.errorString()));
    QByteArray conteudo = arquivo.readAll();
    if (conteudo.startsWith(ArquivoCSV::kBOM)) conteudo.remove(0, 3);
    const QString texto = QString::fromUtf8(conteudo);
    QStringList linhas = texto.split(QStringLiteral("\n"));
    std::vector<LinhaDiario> lidas;
    for (qsizetype indice = 0; indice < linhas.size(); ++indice) {
        QString linha = linhas[indice];
        if (linha.endsWith(QLatin1Char('\r'))) linha.chop(1);
        const int numero = static_cast<int>(indice + 1);
        if (indice == 0) {
            if (linha != CabecalhoDiario())
                throw ErroDiario(numero, QStringLiteral("o arquivo não é um diário do Converte"));
            continue;
        }
        // A line cut short by a stop in the middle of a write is the last one; it names no product
        // that the run changed, since the change comes only after the whole rule is on disk.
        if (linha.isEmpty()) continue;
        const auto campos = ArquivoCSV::LerLinha(linha);
        if (!campos || campos->size() != kColunas) {
            if (indice == linhas.size() - 1) break;
            throw ErroDiario(numero, QStringLiteral("linha com %1 campos em vez de %2")
                                         .arg(campos ? campos->size() : 0)
                                         .arg(kColunas));
        }
        LinhaDiario lida;
        lida.quando = QDateTime::fromString((*campos)[0], kFormatoHora);
        lida.operacao = (*campos)[1];
        lida.regra = (*campos)[2];
        lida.codigo = (*campos)[3];
        lida.ncm = (*campos)[4];
        lida.descricao = (*campos)[5];
        if (lida.codigo.isEmpty()) throw ErroDiario(numero, QStringLiteral("produto sem código"));
        for (int lado = 0; lado < 2; ++lado) {
            ValoresProduto& valores = lado == 0 ? lida.antes : lida.depois;
            for (int campo = 0; campo < kValores; ++campo) {
                const QString& celula = (*campos)[kFixos + lado * kValores + campo];
                const auto valor =
                    campo < kNumeros ? ArquivoCSV::LerNumero(celula) : ArquivoCSV::LerData(celula);
                if (!valor)
                    throw ErroDiario(numero,
                                     QStringLiteral("valor inválido em %1: \"%2\"")
                                         .arg(QString::fromLatin1(kCamposAtualizados[campo]), celula));
                valores[campo] = *valor;
            }
        }
        lidas.push_back(std::move(lida));
    }
    return lidas;
}
