#include "engine/local/dialeto/tipos_pendentes.h"

#include "engine/constantes.h"
#include "engine/local/erros_sqlite.h"

namespace Motor::Local {

namespace {

// Markers are private-use characters, which no statement of the dialect writes outside a literal.
constexpr QChar InicioMarcador(0xE000);
constexpr QChar FimMarcador(0xE001);

bool Textual(int tipo) {
    return tipo == dbText || tipo == dbMemo;
}

ClasseNumerica::Forma FormaDoCampo(std::optional<int> tipo) {
    if (!tipo) return ClasseNumerica::Forma::Outra;
    switch (*tipo) {
        case dbCurrency:
            return ClasseNumerica::Forma::Moeda;
        case dbBoolean:
        case dbByte:
        case dbInteger:
        case dbLong:
            return ClasseNumerica::Forma::Inteira;
        default:
            return ClasseNumerica::Forma::Outra;
    }
}

bool Exata(ClasseNumerica::Forma forma) {
    return forma == ClasseNumerica::Forma::Moeda || forma == ClasseNumerica::Forma::Inteira;
}

}  // namespace

QString TiposPendentes::Marcar(Marcado marcado) {
    marcados_.push_back(std::move(marcado));
    return InicioMarcador + QString::number(marcados_.size() - 1) + FimMarcador;
}

QString TiposPendentes::ComoTexto(const QString& sql, std::vector<ReferenciaColuna> colunas) {
    Marcado marcado;
    marcado.sqlComum = sql;
    marcado.sqlAlternativo = QStringLiteral("velmo_texto_data(") + sql + QLatin1Char(')');
    marcado.colunasData = std::move(colunas);
    return Marcar(std::move(marcado));
}

void TiposPendentes::CompararComLiteral(ReferenciaColuna coluna, Literal literal) {
    comparacoes_.push_back({std::move(coluna), literal});
}

// Currency op Currency and Currency op whole number are Currency; two whole numbers are whole;
// anything with a Double, a text, a date or a Null is left to the arithmetic of doubles. A
// choice is Currency when its choices other than Null are Currency or whole, one of them Currency.
TiposPendentes::Forma TiposPendentes::Decidir(Regra regra, const std::vector<Forma>& formas) {
    bool moeda = false, exata = true, alguma = false;
    for (const Forma forma : formas) {
        if (forma == Forma::Nula && regra == Regra::Escolha) continue;
        alguma = true;
        moeda = moeda || forma == Forma::Moeda;
        exata = exata && Exata(forma);
    }
    if (!alguma) return regra == Regra::Escolha ? Forma::Nula : Forma::Outra;
    if (!exata) return Forma::Outra;
    if (regra == Regra::Media) return moeda ? Forma::Moeda : Forma::Outra;
    return moeda ? Forma::Moeda : Forma::Inteira;
}

ClasseNumerica TiposPendentes::Combinar(Regra regra, std::vector<ClasseNumerica> operandos) {
    std::vector<Forma> formas;
    formas.reserve(operandos.size());
    bool pendente = false;
    for (const ClasseNumerica& operando : operandos) {
        formas.push_back(operando.forma);
        pendente = pendente || operando.forma == Forma::Pendente;
    }
    ClasseNumerica resultado;
    if (!pendente) {
        resultado.forma = Decidir(regra, formas);
        return resultado;
    }
    nos_.push_back({regra, {}, std::move(operandos)});
    resultado.forma = Forma::Pendente;
    resultado.no = nos_.size() - 1;
    return resultado;
}

ClasseNumerica TiposPendentes::Coluna(ReferenciaColuna coluna) {
    nos_.push_back({Regra::Coluna, std::move(coluna), {}});
    ClasseNumerica resultado;
    resultado.forma = Forma::Pendente;
    resultado.no = nos_.size() - 1;
    return resultado;
}

ClasseNumerica TiposPendentes::Aritmetica(ClasseNumerica a, ClasseNumerica b) {
    return Combinar(Regra::Aritmetica, {a, b});
}

ClasseNumerica TiposPendentes::Escolha(const std::vector<ClasseNumerica>& escolhas) {
    return Combinar(Regra::Escolha, escolhas);
}

ClasseNumerica TiposPendentes::Agregada(ClasseNumerica valor, bool media) {
    return Combinar(media ? Regra::Media : Regra::Soma, {valor});
}

QString TiposPendentes::SeMoeda(ClasseNumerica classe, const QString& sqlMoeda, const QString& sqlComum) {
    if (classe.forma != Forma::Pendente) return classe.forma == Forma::Moeda ? sqlMoeda : sqlComum;
    Marcado marcado;
    marcado.sqlComum = sqlComum;
    marcado.sqlAlternativo = sqlMoeda;
    marcado.no = classe.no;
    return Marcar(std::move(marcado));
}

void TiposPendentes::Resolver(const std::function<std::optional<int>(const ReferenciaColuna&)>& tipoDe) {
    for (const Comparacao& comparacao : comparacoes_) {
        const auto tipo = tipoDe(comparacao.coluna);
        if (!tipo || *tipo == dbLongBinary) continue;
        const bool textoContraOutro = Textual(*tipo) && comparacao.literal != Literal::Texto;
        const bool outroContraTexto = !Textual(*tipo) && comparacao.literal == Literal::Texto;
        if (textoContraOutro || outroContraTexto) Falhar(Erro::TipoIncompativel);
    }
    // A note's operands are notes made before it: one pass in order settles them all.
    for (No& no : nos_) {
        if (no.regra == Regra::Coluna) {
            no.forma = FormaDoCampo(tipoDe(no.coluna));
            continue;
        }
        std::vector<Forma> formas;
        formas.reserve(no.operandos.size());
        for (const ClasseNumerica& operando : no.operandos)
            formas.push_back(operando.forma == Forma::Pendente ? nos_[operando.no].forma : operando.forma);
        no.forma = Decidir(no.regra, formas);
    }
    for (Marcado& marcado : marcados_) {
        bool alternativo = false;
        if (marcado.no) {
            alternativo = nos_[*marcado.no].forma == Forma::Moeda;
        } else {
            alternativo = !marcado.colunasData.empty();
            for (const ReferenciaColuna& coluna : marcado.colunasData) {
                const auto tipo = tipoDe(coluna);
                if (!tipo || *tipo != dbDate) {
                    alternativo = false;
                    break;
                }
            }
        }
        marcado.valor = alternativo ? marcado.sqlAlternativo : marcado.sqlComum;
    }
}

QString TiposPendentes::Aplicar(const QString& sql) const {
    if (!sql.contains(InicioMarcador)) return sql;
    // A marker's SQL holds the markers of its operands (made before it): expand them in one pass,
    // depth first, with a stack of the texts being copied.
    // limite: a marker's SQL holds only markers made before it, so a text of a literal that looks
    // like a marker can neither loop nor reach ahead.
    struct Quadro {
        QStringView texto;
        qsizetype posicao;
        size_t limite;
    };
    QString resultado;
    resultado.reserve(sql.size() * 2);
    std::vector<Quadro> pilha{{QStringView(sql), 0, marcados_.size()}};
    while (!pilha.empty()) {
        Quadro& quadro = pilha.back();
        const qsizetype inicio = quadro.texto.indexOf(InicioMarcador, quadro.posicao);
        const qsizetype fim = inicio < 0 ? -1 : quadro.texto.indexOf(FimMarcador, inicio);
        bool ok = false;
        const size_t indice = fim < 0 ? 0 : quadro.texto.mid(inicio + 1, fim - inicio - 1).toULongLong(&ok);
        if (fim < 0 || !ok || indice >= quadro.limite) {
            // no marker left (a lone private-use character inside a literal is copied as it is)
            const qsizetype ate = inicio < 0 ? quadro.texto.size() : inicio + 1;
            resultado += quadro.texto.mid(quadro.posicao, ate - quadro.posicao);
            if (inicio < 0)
                pilha.pop_back();
            else
                quadro.posicao = ate;
            continue;
        }
        resultado += quadro.texto.mid(quadro.posicao, inicio - quadro.posicao);
        quadro.posicao = fim + 1;
        pilha.push_back({QStringView(marcados_[indice].valor), 0, indice});
    }
    return resultado;
}

}  // namespace Motor::Local
