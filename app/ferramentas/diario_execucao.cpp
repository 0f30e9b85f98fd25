#include "app/ferramentas/diario_execucao.h"

#include "app/execucao_regra.h"
#include "app/ferramentas/arquivo_csv.h"
#include "util/arquivo_duravel.h"
#include "util/motivo_arquivo.h"
#include "util/rotinas.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <QHash>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <deque>
#include <optional>
#include <unordered_map>
#include <utility>

bool MesmosValores(const ValoresProduto& a, const ValoresProduto& b) {
    constexpr size_t kNumerosDoProduto = 4;
    for (size_t campo = 0; campo < a.size(); ++campo) {
        const QVariant& x = a[campo];
        const QVariant& y = b[campo];
        // The forms the engine and the journal give (a double, a QDateTime) compared in place; any
        // other form through the conversions below.
        const QVariant::Private& px = x.data_ptr();
        const QVariant::Private& py = y.data_ptr();
        if (px.typeInterface() == py.typeInterface() && !px.is_null && !py.is_null) {
            if (campo < kNumerosDoProduto && px.typeInterface() == QMetaType::fromType<double>().iface()) {
                if (px.get<double>() != py.get<double>()) return false;
                continue;
            }
            if (campo >= kNumerosDoProduto &&
                px.typeInterface() == QMetaType::fromType<QDateTime>().iface()) {
                const QDateTime& dx = px.get<QDateTime>();
                const QDateTime& dy = py.get<QDateTime>();
                if (dx.date() != dy.date() || dx.time() != dy.time()) return false;
                continue;
            }
        }
        if (x.isNull() || y.isNull()) {
            if (x.isNull() != y.isNull()) return false;
        } else if (campo < kNumerosDoProduto) {
            if (x.toDouble() != y.toDouble()) return false;
        } else {
            const QDateTime dx = x.toDateTime();
            const QDateTime dy = y.toDateTime();
            if (dx.date() != dy.date() || dx.time() != dy.time()) return false;
        }
    }
    return true;
}

namespace {

// Columns of the values: numbers for the first four fields, dates for the last three.
constexpr int kNumeros = 4;
constexpr int kValores = 7;
constexpr int kFixos = 6;                               // time, operation, rule, code, NCM, description
constexpr int kColunasAntigas = kFixos + 2 * kValores;  // journals written before the row's number
constexpr int kColunas = kColunasAntigas + 1;           // ... and the row's number last

const QString kFormatoHora = QStringLiteral("dd/MM/yyyy HH:mm:ss");

// A date as dd/MM/yyyy, with " HH:mm:ss" when it has a time of day and ".zzz" when it has
// milliseconds: the undo puts back the very value the product held.
QString TextoData(const QVariant& valor) {
    if (!valor.isValid() || valor.isNull()) return {};
    const QDateTime quando = valor.toDateTime();
    if (!quando.isValid()) return valor.toString();
    const QTime hora = quando.time();
    if (hora == QTime(0, 0)) return quando.date().toString(QStringLiteral("dd/MM/yyyy"));
    if (hora.msec() == 0) return quando.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    return quando.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss.zzz"));
}

QString Valor(const QVariant& valor, int campo) {
    return campo < kNumeros ? ArquivoCSV::Numero(valor) : TextoData(valor);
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
    // The line's text goes straight into the file's bytes (UTF-8); the texts kept from line to line
    // are kept as bytes.
    void Acrescentar(const VistaLinhaDiario& linha, QByteArray& texto) {
        if (linha.quando != quando_) {
            quando_ = linha.quando;
            textoQuando_ = ArquivoCSV::Campo(quando_.toString(kFormatoHora)).toUtf8();
        }
        texto += textoQuando_;
        Separar(texto, Repetido(operacao_, linha.operacao));
        Separar(texto, Repetido(regra_, linha.regra));
        Separar(texto, ArquivoCSV::Campo(UmaLinha(linha.codigo)).toUtf8());
        Separar(texto, ArquivoCSV::Campo(UmaLinha(linha.ncm)).toUtf8());
        Separar(texto, ArquivoCSV::Campo(UmaLinha(linha.descricao)).toUtf8());
        for (int lado = 0; lado < 2; ++lado) {
            const ValoresProduto& valores = lado == 0 ? linha.antes : linha.depois;
            for (int campo = 0; campo < kValores; ++campo) {
                Ultimo& ultimo = valores_[static_cast<size_t>(lado * kValores + campo)];
                const QVariant& valor = valores[static_cast<size_t>(campo)];
                if (!ultimo.lido || !Identicos(valor, ultimo.valor))
                    ultimo = {valor, TextoDoValor(valor, campo), true};
                Separar(texto, ultimo.texto);
            }
        }
        texto += ';';
        if (linha.registro > 0) texto += QByteArray::number(linha.registro);
        texto += "\r\n";
    }

private:
    // A value's text, from the texts made so far: the values of a product table repeat from row to
    // row (a few rates, a few days), and formatting a number or a date costs far more than finding
    // it. The key holds what the text depends on: a number's type and bits, a date's day and time.
    struct Chave {
        int campo;
        int tipo;
        qint64 a;
        qint64 b;
        bool operator==(const Chave&) const = default;
    };
    struct HashChave {
        size_t operator()(const Chave& chave) const {
            return qHashMulti(0, chave.campo, chave.tipo, chave.a, chave.b);
        }
    };
    static std::optional<Chave> ChaveDoValor(const QVariant& valor, int campo) {
        if (valor.isNull()) return std::nullopt;
        switch (valor.typeId()) {
            case QMetaType::Double: {
                const double numero = *static_cast<const double*>(valor.constData());
                qint64 bits = 0;
                std::memcpy(&bits, &numero, sizeof bits);
                return Chave{campo, valor.typeId(), bits, 0};
            }
            case QMetaType::LongLong:
                return Chave{campo, valor.typeId(), *static_cast<const qlonglong*>(valor.constData()), 0};
            case QMetaType::Int:
                return Chave{campo, valor.typeId(), *static_cast<const int*>(valor.constData()), 0};
            case QMetaType::QDateTime: {
                const auto& quando = *static_cast<const QDateTime*>(valor.constData());
                if (!quando.isValid()) return std::nullopt;
                return Chave{campo, valor.typeId(), quando.date().toJulianDay(),
                             quando.time().msecsSinceStartOfDay()};
            }
            default:
                return std::nullopt;
        }
    }
    QByteArray TextoDoValor(const QVariant& valor, int campo) {
        const auto chave = ChaveDoValor(valor, campo);
        if (!chave) return ArquivoCSV::Campo(Valor(valor, campo)).toUtf8();
        const auto achado = feitos_.find(*chave);
        if (achado != feitos_.end()) return achado->second;
        // A table of many distinct values keeps only the latest ones.
        if (feitos_.size() >= 65536) feitos_.clear();
        return feitos_.emplace(*chave, ArquivoCSV::Campo(Valor(valor, campo)).toUtf8()).first->second;
    }

    struct Ultimo {
        QVariant valor;
        QByteArray texto;
        bool lido = false;
    };
    struct TextoLembrado {
        QString original;
        QByteArray texto;
        bool lido = false;
    };
    // The same value to the bit (a number is never taken for another that compares equal, such as
    // -0 for 0).
    static bool Identicos(const QVariant& a, const QVariant& b) {
        if (a.typeId() != b.typeId() || a.isNull() != b.isNull()) return false;
        if (a.isNull()) return true;
        if (a.typeId() == QMetaType::Double)
            return std::memcmp(a.constData(), b.constData(), sizeof(double)) == 0;
        if (a.typeId() == QMetaType::QDateTime) {
            // The text shows the wall clock: the same date and time give the same text. Comparing
            // the wall clocks spares the time-zone look-up an instant's comparison makes per value.
            // The same bits (a copy of the same value, as the values after are on every line) say
            // so at once.
            if (std::memcmp(a.constData(), b.constData(), sizeof(QDateTime)) == 0) return true;
            const auto& x = *static_cast<const QDateTime*>(a.constData());
            const auto& y = *static_cast<const QDateTime*>(b.constData());
            return x.isValid() == y.isValid() && x.timeSpec() == y.timeSpec() && x.date() == y.date() &&
                   x.time() == y.time();
        }
        return a == b;
    }
    static void Separar(QByteArray& texto, const QByteArray& campo) {
        texto += ';';
        texto += campo;
    }
    static const QByteArray& Repetido(TextoLembrado& lembrado, const QString& original) {
        if (!lembrado.lido || lembrado.original != original)
            lembrado = {original, ArquivoCSV::Campo(UmaLinha(original)).toUtf8(), true};
        return lembrado.texto;
    }

    QDateTime quando_;
    QByteArray textoQuando_;
    TextoLembrado operacao_;
    TextoLembrado regra_;
    std::array<Ultimo, 2 * kValores> valores_;
    std::unordered_map<Chave, QByteArray, HashChave> feitos_;
};

namespace {

[[noreturn]] void FalhaGravacao(const QFile& arquivo) {
    throw Rotinas::ErroArquivo(Rotinas::ErroArquivo::ErroAcessoCaminho,
                               QStringLiteral("Não foi possível gravar o diário %1: %2")
                                   .arg(QDir::toNativeSeparators(arquivo.fileName()),
                                        Rotinas::MotivoFalhaArquivo(arquivo, arquivo.fileName(), true)));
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
    colunas << QStringLiteral("Registro");
    return ArquivoCSV::Linha(colunas);
}

QString PastaDiarios(const QString& caminhoBanco) {
    return QFileInfo(caminhoBanco).absoluteDir().filePath(QStringLiteral("Diarios"));
}

DiarioExecucao::DiarioExecucao(const QString& caminho)
    : arquivo_(caminho), textos_(std::make_unique<Textos>()) {}

DiarioExecucao::~DiarioExecucao() {
    // Lines appended and never confirmed are written still, as the file's own buffer would be.
    if (!pendente_.isEmpty()) arquivo_.write(pendente_);
}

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
    EscreverPendente();
    if (arquivo_.write(bytes) != bytes.size()) FalhaGravacao(arquivo_);
}

void DiarioExecucao::EscreverPendente() {
    if (pendente_.isEmpty()) return;
    const QByteArray bytes = std::exchange(pendente_, {});
    if (arquivo_.write(bytes) != bytes.size()) FalhaGravacao(arquivo_);
}

void DiarioExecucao::Acrescentar(const VistaLinhaDiario& linha) {
    textos_->Acrescentar(linha, pendente_);
    if (pendente_.size() >= (1 << 18)) EscreverPendente();
}

void DiarioExecucao::Confirmar() {
    EscreverPendente();
    if (!Rotinas::ForcarParaDisco(arquivo_)) FalhaGravacao(arquivo_);
}

void DiarioExecucao::Adiantar() {
    EscreverPendente();
    if (!Rotinas::AdiantarParaDisco(arquivo_)) FalhaGravacao(arquivo_);
}

void DiarioExecucao::Cortar(qint64 tamanho) {
    EscreverPendente();
    if (tamanho >= arquivo_.pos()) return;
    if (!arquivo_.flush() || !arquivo_.resize(tamanho) || !arquivo_.seek(tamanho)) FalhaGravacao(arquivo_);
    Confirmar();
}

void DiarioExecucao::Acrescentar(const std::vector<LinhaDiario>& linhas) {
    for (const LinhaDiario& linha : linhas)
        Acrescentar(VistaLinhaDiario{linha.quando, linha.operacao, linha.regra, linha.codigo, linha.ncm,
                                     linha.descricao, linha.registro, linha.antes, linha.depois});
}

void DiarioExecucao::Registrar(const std::vector<LinhaDiario>& linhas) {
    if (linhas.empty()) return;
    Acrescentar(linhas);
    Confirmar();
}

void DiarioExecucao::Registrar(const std::vector<VistaLinhaDiario>& linhas) {
    if (linhas.empty()) return;
    // Gathered and written by pieces: the text of a large undo is never all in memory.
    for (const VistaLinhaDiario& linha : linhas) Acrescentar(linha);
    Confirmar();
}

void DiarioExecucao::RegistrarInversas(const TextoOriginalDiario& texto,
                                       const std::vector<std::pair<size_t, size_t>>& linhas,
                                       const QDateTime& quando, const QString& operacao,
                                       const QString& regra) {
    if (linhas.empty()) return;
    // What every line begins with, as the lines written field by field have it.
    const QByteArray inicio = (ArquivoCSV::Campo(quando.toString(kFormatoHora)) + QLatin1Char(';') +
                               ArquivoCSV::Campo(UmaLinha(operacao)) + QLatin1Char(';') +
                               ArquivoCSV::Campo(UmaLinha(regra)) + QLatin1Char(';'))
                                  .toUtf8();
    const char* bytes = texto.conteudo.constData();
    const auto copiar = [bytes](QByteArray& destino, qsizetype de, qsizetype ate) {
        destino.append(bytes + de, ate - de);
    };
    QByteArray bloco;
    for (size_t i = 0; i < linhas.size(); ++i) {
        const TextoOriginalDiario::Linha& primeira = texto.linhas.at(linhas[i].first);
        const TextoOriginalDiario::Linha& ultima = texto.linhas.at(linhas[i].second);
        bloco += inicio;
        copiar(bloco, primeira.codigo, primeira.antes);  // code;NCM;description;
        copiar(bloco, ultima.depois, ultima.registro);   // the values after, as values before;
        copiar(bloco, primeira.antes, primeira.depois);  // the values before, as values after;
        copiar(bloco, primeira.registro, primeira.fim);  // the row's number
        bloco += "\r\n";
        // Written by pieces: the text of a large undo is never all in memory.
        if (bloco.size() >= (1 << 20) || i + 1 == linhas.size()) {
            Escrever(bloco);
            bloco.clear();
        }
    }
    Confirmar();
}

namespace {

// The journal's reading works on the file's bytes: a line's fields are split in place, numbers and
// dates are read from their digits, and the texts that repeat from line to line (time, operation,
// rule, dates) are made into values once.
class LeitorDiario {
public:
    // The fields of one line (without its line end); false when a quoted field is not closed.
    bool Separar(QByteArrayView linha) {
        campos_.clear();
        inicios_.clear();
        qsizetype i = 0;
        for (;;) {
            inicios_.push_back(i);
            if (i < linha.size() && linha[i] == '"') {
                QByteArray campo;
                ++i;
                for (;;) {
                    // The text up to the next quote at once.
                    const qsizetype aspa = linha.indexOf('"', i);
                    if (aspa < 0) return false;
                    campo += linha.sliced(i, aspa - i);
                    i = aspa;
                    if (i + 1 < linha.size() && linha[i + 1] == '"') {
                        campo += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                // What follows the closing quote up to the separator belongs to the field too.
                const qsizetype fim = ProximoSeparador(linha, i);
                campo += linha.sliced(i, fim - i);
                guardados_.push_back(std::move(campo));
                campos_.push_back(QByteArrayView(guardados_.back()));
                i = fim;
            } else {
                const qsizetype fim = ProximoSeparador(linha, i);
                campos_.push_back(linha.sliced(i, fim - i));
                i = fim;
            }
            if (i >= linha.size()) return true;
            ++i;  // the ";"
        }
    }
    qsizetype Quantidade() const { return static_cast<qsizetype>(campos_.size()); }
    QByteArrayView Campo(int indice) const { return campos_[static_cast<size_t>(indice)]; }
    // Where a field begins in the line, as written (quotes included).
    qsizetype Inicio(int indice) const { return inicios_[static_cast<size_t>(indice)]; }
    void Esquecer() { guardados_.clear(); }

    QString Texto(int indice) const { return QString::fromUtf8(Campo(indice)); }
    // A text that repeats from line to line, made once (the last one of each column kept at hand).
    const QString& Repetido(int indice) {
        const QByteArrayView campo = Campo(indice);
        Memo& memo = memos_[static_cast<size_t>(indice)];
        if (memo.lido && campo == QByteArrayView(memo.texto)) return memo.valorTexto;
        auto achado = textos_.find(campo.toByteArray());
        if (achado == textos_.end()) achado = textos_.insert(campo.toByteArray(), QString::fromUtf8(campo));
        memo = {campo.toByteArray(), QVariant(), *achado, true};
        return memo.valorTexto;
    }
    // The time of a line: the same for all the lines of a rule.
    QDateTime Quando(int indice) {
        const QByteArrayView campo = Campo(indice);
        if (!quandoLido_ || campo != QByteArrayView(textoQuando_)) {
            textoQuando_ = campo.toByteArray();
            quando_ = QDateTime::fromString(QString::fromUtf8(campo), kFormatoHora);
            quandoLido_ = true;
        }
        return quando_;
    }
    // A date of the journal's forms: nullopt when it is none; an empty field is a null value.
    std::optional<QVariant> Data(int indice) {
        const QByteArrayView campo = Campo(indice).trimmed();
        if (campo.isEmpty()) return QVariant();
        Memo& memo = memos_[static_cast<size_t>(indice)];
        if (memo.lido && campo == QByteArrayView(memo.texto)) return memo.valor;
        auto achado = datas_.find(campo.toByteArray());
        if (achado == datas_.end()) {
            const auto civil = LerData(campo);
            if (!civil) return std::nullopt;
            achado = datas_.insert(
                campo.toByteArray(),
                QVariant(QDateTime(civil->first, QTime::fromMSecsSinceStartOfDay(civil->second))));
        }
        memo = {campo.toByteArray(), *achado, QString(), true};
        return memo.valor;
    }
    // A number of a value column: the last text of the column and its value kept at hand (the
    // values after are the same on every line of a rule, many values before repeat).
    std::optional<QVariant> NumeroLembrado(int indice) {
        const QByteArrayView campo = Campo(indice);
        MemoNumero& memo = numeros_[static_cast<size_t>(indice)];
        if (memo.tamanho == campo.size() &&
            std::memcmp(memo.texto.data(), campo.data(), static_cast<size_t>(campo.size())) == 0)
            return memo.valor;
        auto valor = Numero(campo);
        if (valor && campo.size() <= static_cast<qsizetype>(memo.texto.size())) {
            std::memcpy(memo.texto.data(), campo.data(), static_cast<size_t>(campo.size()));
            memo.tamanho = campo.size();
            memo.valor = *valor;
        }
        return valor;
    }
    // A number with a decimal comma (or point); an empty field is a null value.
    static std::optional<QVariant> Numero(QByteArrayView campo) {
        campo = campo.trimmed();
        if (campo.isEmpty()) return QVariant();
        char texto[64];
        if (campo.size() >= static_cast<qsizetype>(sizeof texto)) return std::nullopt;
        for (qsizetype i = 0; i < campo.size(); ++i) texto[i] = campo[i] == ',' ? '.' : campo[i];
        double valor = 0;
        const char* inicio = texto[0] == '+' ? texto + 1 : texto;
        const auto [fim, erro] = std::from_chars(inicio, texto + campo.size(), valor);
        if (erro != std::errc() || fim != texto + campo.size()) return std::nullopt;
        return QVariant(valor);
    }
    static std::optional<qint64> Inteiro(QByteArrayView campo) {
        campo = campo.trimmed();
        if (campo.isEmpty()) return 0;
        qint64 valor = 0;
        const auto [fim, erro] = std::from_chars(campo.data(), campo.data() + campo.size(), valor);
        if (erro != std::errc() || fim != campo.data() + campo.size() || valor < 0) return std::nullopt;
        return valor;
    }

private:
    static qsizetype ProximoSeparador(QByteArrayView linha, qsizetype desde) {
        const qsizetype achado = linha.indexOf(';', desde);
        return achado < 0 ? linha.size() : achado;
    }
    static bool Digitos(QByteArrayView texto, qsizetype inicio, qsizetype quantos, int* valor) {
        if (inicio + quantos > texto.size()) return false;
        int lido = 0;
        for (qsizetype i = inicio; i < inicio + quantos; ++i) {
            if (texto[i] < '0' || texto[i] > '9') return false;
            lido = lido * 10 + (texto[i] - '0');
        }
        *valor = lido;
        return true;
    }
    // dd/MM/yyyy[ HH:mm:ss[.zzz]]: the day and the milliseconds since its midnight.
    static std::optional<std::pair<QDate, int>> LerData(QByteArrayView texto) {
        int dia = 0, mes = 0, ano = 0;
        if (!Digitos(texto, 0, 2, &dia) || texto.size() < 10 || texto[2] != '/' ||
            !Digitos(texto, 3, 2, &mes) || texto[5] != '/' || !Digitos(texto, 6, 4, &ano))
            return std::nullopt;
        const QDate data(ano, mes, dia);
        if (!data.isValid()) return std::nullopt;
        if (texto.size() == 10) return std::pair{data, 0};
        int hora = 0, minuto = 0, segundo = 0, milesimo = 0;
        if ((texto.size() != 19 && texto.size() != 23) || texto[10] != ' ' || !Digitos(texto, 11, 2, &hora) ||
            texto[13] != ':' || !Digitos(texto, 14, 2, &minuto) || texto[16] != ':' ||
            !Digitos(texto, 17, 2, &segundo))
            return std::nullopt;
        if (texto.size() == 23 && (texto[19] != '.' || !Digitos(texto, 20, 3, &milesimo)))
            return std::nullopt;
        if (hora > 23 || minuto > 59 || segundo > 59) return std::nullopt;
        return std::pair{data, ((hora * 60 + minuto) * 60 + segundo) * 1000 + milesimo};
    }

    // The last text of a column and what it gave.
    struct Memo {
        QByteArray texto;
        QVariant valor;
        QString valorTexto;
        bool lido = false;
    };
    std::array<Memo, kColunas> memos_;
    struct MemoNumero {
        std::array<char, 32> texto{};
        qsizetype tamanho = -1;
        QVariant valor;
    };
    std::array<MemoNumero, kColunas> numeros_;
    std::vector<QByteArrayView> campos_;
    std::vector<qsizetype> inicios_;
    std::deque<QByteArray> guardados_;  // quoted fields, unquoted
    QHash<QByteArray, QString> textos_;
    QHash<QByteArray, QVariant> datas_;
    QByteArray textoQuando_;
    QDateTime quando_;
    bool quandoLido_ = false;
};

}  // namespace

std::vector<LinhaDiario> LerDiario(const QString& caminho,
                                   const std::function<void(qint64 lidos, qint64 total)>& progresso,
                                   TextoOriginalDiario* texto) {
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw Rotinas::ErroArquivo(Rotinas::ErroArquivo::ArquivoNaoEncontrado,
                                   QStringLiteral("Não foi possível abrir o diário %1: %2")
                                       .arg(QDir::toNativeSeparators(caminho),
                                            Rotinas::MotivoFalhaArquivo(arquivo, caminho, false)));
    const QByteArray conteudo = arquivo.readAll();
    QByteArrayView resto(conteudo);
    if (resto.startsWith(ArquivoCSV::kBOM)) resto = resto.sliced(3);
    const QByteArray cabecalhoNovo = CabecalhoDiario().toUtf8();
    // The header of the journals written before the row's number was kept: the same less its last
    // column.
    const QByteArray cabecalhoAntigo = cabecalhoNovo.left(cabecalhoNovo.lastIndexOf(';'));
    LeitorDiario leitor;
    std::vector<LinhaDiario> lidas;
    // The lines to read, for the progress (the header and an ending line break not counted).
    const qint64 total = std::max<qint64>(0, resto.count('\n') - 1 + (resto.endsWith('\n') ? 0 : 1));
    if (progresso) progresso(0, total);
    lidas.reserve(static_cast<size_t>(total));
    if (texto) {
        texto->conteudo = conteudo;
        texto->linhas.clear();
        texto->linhas.reserve(static_cast<size_t>(total));
    }
    int colunas = 0;
    for (int numero = 1; !resto.isEmpty(); ++numero) {
        const qsizetype quebra = resto.indexOf('\n');
        QByteArrayView linha = quebra < 0 ? resto : resto.first(quebra);
        resto = quebra < 0 ? QByteArrayView() : resto.sliced(quebra + 1);
        const bool ultima = resto.isEmpty();
        if (linha.endsWith('\r')) linha.chop(1);
        if (numero == 1) {
            if (linha == QByteArrayView(cabecalhoNovo))
                colunas = kColunas;
            else if (linha == QByteArrayView(cabecalhoAntigo))
                colunas = kColunasAntigas;
            else
                throw ErroDiario(numero, QStringLiteral("o arquivo não é um diário do Converte"));
            continue;
        }
        if (progresso && numero % 4096 == 0) progresso(numero - 1, total);
        // A line cut short by a stop in the middle of a write is the last one; it names no product
        // that the run changed, since the change comes only after the whole rule is on disk.
        if (linha.isEmpty()) continue;
        leitor.Esquecer();
        if (!leitor.Separar(linha) || leitor.Quantidade() != colunas) {
            if (ultima) break;
            throw ErroDiario(
                numero,
                QStringLiteral("linha com %1 campos em vez de %2").arg(leitor.Quantidade()).arg(colunas));
        }
        // Made in its place in the list: a line is large, and its move would cost about as much as
        // its making. A refused line ends the reading, the list with it.
        LinhaDiario& lida = lidas.emplace_back();
        lida.quando = leitor.Quando(0);
        lida.operacao = leitor.Repetido(1);
        lida.regra = leitor.Repetido(2);
        lida.codigo = leitor.Texto(3);
        lida.ncm = leitor.Texto(4);
        lida.descricao = leitor.Texto(5);
        for (int lado = 0; lado < 2; ++lado) {
            ValoresProduto& valores = lado == 0 ? lida.antes : lida.depois;
            for (int campo = 0; campo < kValores; ++campo) {
                const int coluna = kFixos + lado * kValores + campo;
                auto valor = campo < kNumeros ? leitor.NumeroLembrado(coluna) : leitor.Data(coluna);
                if (!valor)
                    throw ErroDiario(numero, QStringLiteral("valor inválido em %1: \"%2\"")
                                                 .arg(QString::fromLatin1(kCamposAtualizados[campo]),
                                                      leitor.Texto(coluna)));
                valores[static_cast<size_t>(campo)] = std::move(*valor);
            }
        }
        if (colunas == kColunas) {
            const auto registro = LeitorDiario::Inteiro(leitor.Campo(kColunasAntigas));
            if (!registro)
                throw ErroDiario(
                    numero,
                    QStringLiteral("número de registro inválido: \"%1\"").arg(leitor.Texto(kColunasAntigas)));
            lida.registro = *registro;
            if (texto) {
                const qsizetype base = linha.data() - conteudo.constData();
                texto->linhas.push_back({base + leitor.Inicio(3), base + leitor.Inicio(kFixos),
                                         base + leitor.Inicio(kFixos + kValores),
                                         base + leitor.Inicio(kColunasAntigas), base + linha.size()});
            }
        }
    }
    if (progresso) progresso(total, total);
    return lidas;
}
