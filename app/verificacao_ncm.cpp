#include "app/verificacao_ncm.h"

#include "app/ferramentas/arquivo_csv.h"
#include "app/regras_ncm.h"
#include "app/tabela_ncm.h"
#include "dblayer/camada_basedados.h"
#include "util/rotinas.h"

#include <QDir>
#include <QSaveFile>

namespace {

bool SoDigitos(QStringView texto) {
    for (const QChar c : texto)
        if (c.unicode() < u'0' || c.unicode() > u'9') return false;
    return true;
}

// A digit string of 8 or 10 whose first 8 are a code of the table.
bool EhCodigo(QStringView digitos, const TabelaNCM& tabela) {
    return (digitos.size() == 8 || digitos.size() == 10) && tabela.Contem(digitos.left(8));
}

// The mechanical repair: without dots, blanks and dashes, a lost leading zero given back; empty
// when what is left is not a code.
QString Sugestao(const QString& ncm, const TabelaNCM& tabela) {
    QString limpo;
    limpo.reserve(ncm.size());
    for (const QChar c : ncm)
        if (c != QLatin1Char('.') && c != QLatin1Char('-') && !c.isSpace()) limpo += c;
    if (!SoDigitos(limpo)) return {};
    if (limpo.size() == 7 || limpo.size() == 9) limpo.prepend(QLatin1Char('0'));
    return EhCodigo(limpo, tabela) ? limpo : QString();
}

// A number stored where a text is expected reads as its digits.
QString TextoNCM(const QVariant& ncm) {
    if (ncm.typeId() == QMetaType::Double) {
        const double numero = ncm.toDouble();
        if (numero == static_cast<double>(static_cast<qint64>(numero))) return QString::number(static_cast<qint64>(numero));
    }
    return ncm.toString();
}

const QString kQuebra = QStringLiteral("\r\n");

}  // namespace

QString TextoMotivo(MotivoNCM motivo) {
    switch (motivo) {
        case MotivoNCM::Vazio:
            return QStringLiteral("NCM vazio");
        case MotivoNCM::NaoDigitos:
            return QStringLiteral("NCM com caracteres que não são dígitos");
        case MotivoNCM::Tamanho:
            return QStringLiteral("NCM com tamanho diferente de 8 ou 10 dígitos");
        case MotivoNCM::ForaDaTabela:
            return QStringLiteral("NCM não consta da tabela NCM em uso");
    }
    return {};
}

DiagnosticoNCM DiagnosticarNCM(const QVariant& ncm, const TabelaNCM& tabela) {
    DiagnosticoNCM diagnostico;
    const QString texto = ncm.isNull() ? QString() : TextoNCM(ncm);
    if (texto.isEmpty()) {
        diagnostico.valido = false;
        diagnostico.motivo = MotivoNCM::Vazio;
        return diagnostico;
    }
    if (SoDigitos(texto) && EhCodigo(texto, tabela)) return diagnostico;
    diagnostico.valido = false;
    if (!SoDigitos(texto))
        diagnostico.motivo = texto.trimmed().isEmpty() ? MotivoNCM::Vazio : MotivoNCM::NaoDigitos;
    else if (texto.size() != 8 && texto.size() != 10)
        diagnostico.motivo = MotivoNCM::Tamanho;
    else
        diagnostico.motivo = MotivoNCM::ForaDaTabela;
    diagnostico.sugerido = Sugestao(texto, tabela);
    return diagnostico;
}

QString RegraQueSelecionaria(const QStringList& regras, const QString& ncm, const QVariant& descricao,
                             const QVariant& situacaoPIS) {
    bool numero = false;
    if (situacaoPIS.isNull() || situacaoPIS.toDouble(&numero) != 6 || !numero) return {};
    for (const QString& regra : regras) {
        const QString codigo = CodigoDoItem(regra);
        if (codigo.isEmpty() || !ncm.startsWith(codigo)) continue;
        const QString palavras = PalavrasChaveDoItem(regra);
        if (palavras.isEmpty()) return regra;
        if (descricao.isNull()) continue;
        const QString texto = descricao.toString();
        for (const QString& palavra : SepararPalavrasChave(palavras))
            if (texto.contains(palavra, Qt::CaseInsensitive)) return regra;
    }
    return {};
}

ResultadoVerificacao VerificarProdutos(Camada_BaseDados& base, const TabelaNCM& tabela, const QStringList& regras) {
    qint16 tempo = 270;
    auto registros = base.CONSULTA_Carregar(
        QStringLiteral("SELECT CODIGO, DESCRICAO, NCM, SITUACAO_TRIBUTARIA_PIS FROM TABELA_PRO"), false, true,
        tempo);
    const Motor::FieldPtr codigo = registros->Campo(0);
    const Motor::FieldPtr descricao = registros->Campo(1);
    const Motor::FieldPtr ncm = registros->Campo(2);
    const Motor::FieldPtr situacao = registros->Campo(3);
    ResultadoVerificacao resultado;
    for (; !registros->Eof(); registros->MoveNext()) {
        ++resultado.lidos;
        const QVariant valorNcm = ncm->Value();
        const DiagnosticoNCM diagnostico = DiagnosticarNCM(valorNcm, tabela);
        if (diagnostico.valido) continue;
        ProdutoVerificado produto;
        produto.codigo = codigo->Value();
        produto.descricao = descricao->Value();
        produto.ncm = valorNcm;
        produto.situacaoPIS = situacao->Value();
        produto.motivo = diagnostico.motivo;
        produto.sugerido = diagnostico.sugerido;
        if (!produto.sugerido.isEmpty()) {
            ++resultado.comSugestao;
            produto.regra =
                RegraQueSelecionaria(regras, produto.sugerido, produto.descricao, produto.situacaoPIS);
        }
        ++resultado.porMotivo[static_cast<size_t>(produto.motivo)];
        resultado.produtos.push_back(std::move(produto));
    }
    registros->Close();
    return resultado;
}

QStringList RegrasForaDaTabela(const QStringList& regras, const TabelaNCM& tabela) {
    QStringList linhas;
    for (const QString& regra : regras) {
        const QString codigo = CodigoDoItem(regra);
        if (tabela.ContemPrefixo(codigo)) continue;
        linhas << codigo + QStringLiteral(" não consta da tabela NCM em uso (regra ") + regra +
                      QStringLiteral(")");
    }
    return linhas;
}

QString TextoVerificacao(const TabelaNCM& tabela, const QStringList& regras, const ResultadoVerificacao& resultado) {
    QStringList linhas;
    linhas << tabela.Nome() + QStringLiteral(" (%1 códigos)").arg(tabela.Quantidade());
    linhas << RegrasForaDaTabela(regras, tabela);
    const char* const rotulos[kQuantidadeMotivos] = {
        "Produtos com NCM vazio: %1",
        "Produtos com NCM com caracteres que não são dígitos: %1",
        "Produtos com NCM de tamanho diferente de 8 ou 10 dígitos: %1",
        "Produtos com NCM de 8 (ou 10) dígitos que não consta da tabela: %1",
    };
    for (int motivo = 0; motivo < kQuantidadeMotivos; ++motivo)
        linhas << QString::fromUtf8(rotulos[motivo]).arg(resultado.porMotivo[static_cast<size_t>(motivo)]);
    linhas << QStringLiteral("Total de produtos com NCM fora da tabela: %1 de %2 lido(s); %3 com sugestão de correção.")
                  .arg(static_cast<qint64>(resultado.produtos.size()))
                  .arg(resultado.lidos)
                  .arg(resultado.comSugestao);
    return linhas.join(kQuebra);
}

QString CabecalhoVerificacao() {
    return QStringLiteral("CODIGO;DESCRICAO;NCM;SITUACAO_PIS;MOTIVO;NCM_SUGERIDO;REGRA");
}

void ExportarVerificacao(const ResultadoVerificacao& resultado, const QString& caminho) {
    // Written aside and put in place whole: a failure never leaves half a file under the name.
    QSaveFile arquivo(caminho);
    const auto falha = [&arquivo, &caminho] {
        return Rotinas::ErroArquivo(Rotinas::ErroArquivo::ErroAcessoCaminho,
                                    QStringLiteral("Não foi possível gravar %1: %2")
                                        .arg(QDir::toNativeSeparators(caminho), arquivo.errorString()));
    };
    if (!arquivo.open(QIODevice::WriteOnly)) throw falha();
    QString texto = CabecalhoVerificacao() + kQuebra;
    for (const ProdutoVerificado& produto : resultado.produtos) {
        const QString situacao = produto.situacaoPIS.isNull() ? QString() : ArquivoCSV::Numero(produto.situacaoPIS);
        texto += ArquivoCSV::Linha({produto.codigo.toString(), produto.descricao.toString(),
                                    produto.ncm.isNull() ? QString() : TextoNCM(produto.ncm), situacao,
                                    TextoMotivo(produto.motivo), produto.sugerido, produto.regra}) +
                 kQuebra;
    }
    const QByteArray bytes = QByteArray(ArquivoCSV::kBOM) + texto.toUtf8();
    if (arquivo.write(bytes) != bytes.size() || !arquivo.commit()) throw falha();
}
