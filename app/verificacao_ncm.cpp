/*
 * Checks the NCM of every product in TABELA_PRO against a TabelaNCM and proposes a mechanical
 * repair for the ones that fail. VerificarProdutos first reads only the NCM column and judges each
 * distinct text once with DiagnosticarNCM. It then fetches the full rows of the failing texts, and
 * of NULLs, in statements of up to 500 texts. Each failing product gets a motive, a suggestion,
 * and the rule that RegraQueSelecionaria would pick for that suggestion. TextoVerificacao turns
 * the result into the summary, and ExportarVerificacao writes it as a semicolon CSV.
 */
#include "app/verificacao_ncm.h"

#include "app/ferramentas/arquivo_csv.h"
#include "app/regras_ncm.h"
#include "app/tabela_ncm.h"
#include "dblayer/camada_basedados.h"
#include "util/rotinas.h"

#include <QDir>
#include <QHash>
#include <QSaveFile>
#include <QSet>

namespace {

bool SoDigitos(QStringView texto) {
    // An empty text gives true, so callers decide on emptiness before relying on this test.
    for (const QChar c : texto)
        if (c.unicode() < u'0' || c.unicode() > u'9') return false;
    return true;
}

// A digit string of 8 or 10 whose first 8 are a code of the table.
bool EhCodigo(QStringView digitos, const TabelaNCM& tabela) {
    // A 10-digit text is accepted when its first 8 digits are in the table; the last two digits
    // are not checked.
    return (digitos.size() == 8 || digitos.size() == 10) && tabela.Contem(digitos.left(8));
}

// The mechanical repair: without dots, blanks and dashes, a lost leading zero given back; empty
// when what is left is not a code.
QString Sugestao(const QString& ncm, const TabelaNCM& tabela) {
    // Examples: "0101.21.00" gives "01012100". "1012100" (7 digits) becomes "01012100".
    // "101210010" (9 digits) becomes "0101210010", and only its first 8 digits are checked. Any
    // letter left after cleaning gives an empty suggestion.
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
    // Example: a double 1012100.0 gives "1012100" and not a text with a decimal part. Sugestao
    // then pads it to "01012100". A double with a fraction falls through to toString.
    if (ncm.typeId() == QMetaType::Double) {
        const double numero = ncm.toDouble();
        if (numero == static_cast<double>(static_cast<qint64>(numero)))
            return QString::number(static_cast<qint64>(numero));
    }
    return ncm.toString();
}

const QString kQuebra = QStringLiteral("\r\n");

}  // namespace

QString TextoMotivo(MotivoNCM motivo) {
    // These texts also fill the MOTIVO column of the exported CSV.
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
    // A valid code returns the diagnosis untouched. An empty or NULL NCM is Vazio and gets no
    // suggestion. Example: "0101.21.00" is NaoDigitos with suggestion "01012100". An 8-digit code
    // missing from the table is ForaDaTabela, and its suggestion is usually empty, since Sugestao
    // runs the same table check.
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
    // Rules are considered only when the PIS situation converts to a number equal to 6. A NULL or
    // non-numeric value selects nothing.
    if (situacaoPIS.isNull() || situacaoPIS.toDouble(&numero) != 6 || !numero) return {};
    // The first rule in list order that matches wins. A rule matches when its code starts the NCM
    // and it has no keywords, or when any of its keywords appears in the description, ignoring
    // case.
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

ResultadoVerificacao VerificarProdutos(Camada_BaseDados& base, const TabelaNCM& tabela,
                                       const QStringList& regras) {
    const auto consultar = [&base](const QString& sql) {
        qint16 tempo = 270;
        return base.CONSULTA_Carregar(sql, false, true, tempo);
    };
    ResultadoVerificacao resultado;
    // Every product's NCM, once: a register has far fewer distinct NCMs than products, and most are
    // codes, so each text is judged once and only the products of the others are read in full.
    QHash<QString, bool> julgados;  // NCM as text -> not a code
    QStringList foraDaTabela;
    bool algumNulo = false;
    {
        auto registros = consultar(QStringLiteral("SELECT NCM FROM TABELA_PRO"));
        const Motor::FieldPtr ncm = registros->Campo(0);
        for (; !registros->Eof(); registros->MoveNext()) {
            // lidos counts every product, NULL NCMs included, so it is the "de %2 lido(s)" of the
            // summary.
            ++resultado.lidos;
            const QVariant valor = ncm->Value();
            if (valor.isNull()) {
                algumNulo = true;
                continue;
            }
            const QString texto = TextoNCM(valor);
            if (julgados.contains(texto)) continue;
            const bool fora = !DiagnosticarNCM(valor, tabela).valido;
            julgados.insert(texto, fora);
            if (fora) foraDaTabela << texto;
        }
        registros->Close();
    }
    // The products of those NCMs, a few hundred texts a statement. A database that compares texts
    // regardless of capitals or trailing blanks also returns products of other NCMs: each product is
    // judged again by its own NCM and taken only by the statement whose list holds that NCM.
    constexpr qsizetype kPorConsulta = 500;
    // The condition makes the loop run once even when only NULLs failed. Example: 1200 failing
    // texts give statements at 0, 500 and 1000 holding 500, 500 and 200 texts, and only the first
    // also asks for NULL.
    for (qsizetype inicio = 0; inicio < foraDaTabela.size() || (inicio == 0 && algumNulo);
         inicio += kPorConsulta) {
        const QStringList parte = foraDaTabela.mid(inicio, kPorConsulta);
        const QSet<QString> desta(parte.begin(), parte.end());
        const bool nulos = inicio == 0 && algumNulo;
        QStringList condicoes;
        if (nulos) condicoes << QStringLiteral("NCM IS NULL");
        if (!parte.isEmpty()) {
            QStringList literais;
            // Con_Texto builds the SQL literal for each text, so the NCM values are not pasted raw
            // into the statement.
            for (const QString& texto : parte) literais << base.Con_Texto(texto).trimmed();
            condicoes << QStringLiteral("NCM IN (") + literais.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        auto registros = consultar(
            QStringLiteral("SELECT CODIGO, DESCRICAO, NCM, SITUACAO_TRIBUTARIA_PIS FROM TABELA_PRO WHERE ") +
            condicoes.join(QStringLiteral(" OR ")));
        const Motor::FieldPtr codigo = registros->Campo(0);
        const Motor::FieldPtr descricao = registros->Campo(1);
        const Motor::FieldPtr ncm = registros->Campo(2);
        const Motor::FieldPtr situacao = registros->Campo(3);
        for (; !registros->Eof(); registros->MoveNext()) {
            const QVariant valorNcm = ncm->Value();
            // A row is taken only by the statement whose own list holds its exact text, or by the
            // first statement for a NULL. A product returned by two statements is therefore
            // counted once, and re-diagnosing drops rows that the database matched loosely.
            if (valorNcm.isNull() ? !nulos : !desta.contains(TextoNCM(valorNcm))) continue;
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
            // porMotivo is indexed by the enum's value. The labels in TextoVerificacao follow the
            // same order.
            ++resultado.porMotivo[static_cast<size_t>(produto.motivo)];
            resultado.produtos.push_back(std::move(produto));
        }
        registros->Close();
    }
    return resultado;
}

// A rule is listed when its code is neither an 8-digit code in force nor the start of one. An
// empty code is also listed, because ContemPrefixo rejects it.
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

QString TextoVerificacao(const TabelaNCM& tabela, const QStringList& regras,
                         const ResultadoVerificacao& resultado) {
    QStringList linhas;
    // The first line names the table and how many distinct 8-digit codes it has. Lines for rules
    // the table lacks follow, then one count per motive, then the total.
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
    linhas << QStringLiteral(
                  "Total de produtos com NCM fora da tabela: %1 de %2 lido(s); %3 com sugestão de correção.")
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
    // Both failures report QSaveFile's own error text with the native path.
    const auto falha = [&arquivo, &caminho] {
        return Rotinas::ErroArquivo(Rotinas::ErroArquivo::ErroAcessoCaminho,
                                    QStringLiteral("Não foi possível gravar %1: %2")
                                        .arg(QDir::toNativeSeparators(caminho), arquivo.errorString()));
    };
    if (!arquivo.open(QIODevice::WriteOnly)) throw falha();
    QString texto = CabecalhoVerificacao() + kQuebra;
    for (const ProdutoVerificado& produto : resultado.produtos) {
        const QString situacao =
            produto.situacaoPIS.isNull() ? QString() : ArquivoCSV::Numero(produto.situacaoPIS);
        texto += ArquivoCSV::Linha({produto.codigo.toString(), produto.descricao.toString(),
                                    produto.ncm.isNull() ? QString() : TextoNCM(produto.ncm), situacao,
                                    TextoMotivo(produto.motivo), produto.sugerido, produto.regra}) +
                 kQuebra;
    }
    // A BOM is put before the UTF-8 text. A short write or a failed commit throws, and without
    // commit the file under the chosen name is not replaced.
    const QByteArray bytes = QByteArray(ArquivoCSV::kBOM) + texto.toUtf8();
    if (arquivo.write(bytes) != bytes.size() || !arquivo.commit()) throw falha();
}
