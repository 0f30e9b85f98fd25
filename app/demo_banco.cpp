/*
 * Creates a new demonstration database: the configuration, options, product and counter tables,
 * and a random register of products. A chosen share of the products qualifies under the NCM rules.
 * Each random choice comes from one Sorteio seeded by the options, so the same seed and counts
 * give the same products. Qualificado and NaoQualificado keep drawing candidates until
 * ProdutoQualificaDemo gives the answer they need. That same test counts the qualified rows in the
 * returned summary, so the count always matches the rule the generation used.
 */
#include "app/demo_banco.h"

#include "app/regras_ncm.h"
#include "engine/objetos.h"
#include "util/configuracao.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace {

// One generated product before it has a code; CriarBancoDemo numbers the products only after the
// shuffle.
struct Produto {
    QString ncm;  // null: no NCM
    // Situation 6 is the one ProdutoQualificaDemo and the rule conditions require.
    int situacaoPIS = 6;
    QString descricao;  // null: no description
};

// Tails that make a keyword into a shop's product description.
const char* const kComplementos[] = {
    "500G",
    "1KG",
    "200G",
    "250G",
    "400G",
    "1L",
    "200ML",
    "UN",
    "PCT 250G",
    "CX 12UN",
    "QUALITA 500G",
    "SANTA AMALIA 1KG",
    "NINHO 400G",
    "PIRACANJUBA 1L",
    "NESTLE 170G",
    "VIGOR 500G",
    "YOKI 200G",
    "KITANO 30G",
    "LA VIOLETERA 1KG",
    "GOMES DA COSTA 170G",
    "SADIA 1KG",
    "BOM PRECO UN",
    "GRANEL KG",
};

// Products of the empty-keyword rules, whose code alone decides.
struct SemPalavra {
    const char* codigo;
    const char* descricoes[3];
};
// Each entry pairs a rule's code with three descriptions. Qualificado uses an entry only when a
// rule with empty keywords has exactly that code.
const SemPalavra kSemPalavra[] = {
    {"04079000", {"OVOS BRANCOS DZ", "OVOS VERMELHOS 30UN", "OVOS DE CODORNA 30UN"}},
    {"22011000", {"AGUA MINERAL S/ GAS 500ML", "AGUA MINERAL C/ GAS 1,5L", "AGUA MINERAL 20L"}},
    {"22029100", {"CERVEJA SEM ALCOOL LT 350ML", "CERVEJA ZERO LN 355ML", "CERVEJA S/ ALC 600ML"}},
    {"22030000", {"CERVEJA PILSEN LT 350ML", "CERVEJA PURO MALTE 600ML", "CHOPP ARTESANAL 1L"}},
    {"22089000", {"CACHACA OURO 965ML", "VODKA NACIONAL 1L", "CONHAQUE DE GENGIBRE 900ML"}},
    {"22051100", {"VERMUTE ROSSO 750ML", "VERMUTE BIANCO 1L", "VERMUTE DRY 750ML"}},
    {"31010000", {"HUMUS DE MINHOCA 2KG", "ESTERCO BOVINO 5KG", "TERRA VEGETAL 10KG"}},
    {"49030000", {"LIVRO DE COLORIR INFANTIL", "ALBUM ILUSTRADO INFANTIL", "CARTILHA DE ATIVIDADES"}},
};

// Products whose NCM no rule covers.
struct Outro {
    const char* ncm;
    const char* descricao;
};
const Outro kOutros[] = {
    {"10063021", "ARROZ BRANCO TIPO 1 5KG"},
    {"07133319", "FEIJAO CARIOCA TIPO 1 1KG"},
    {"17019900", "ACUCAR CRISTAL 5KG"},
    {"09012100", "CAFE TORRADO E MOIDO 500G"},
    {"19021900", "MACARRAO ESPAGUETE 500G"},
    {"34022000", "DETERGENTE LIQUIDO NEUTRO 500ML"},
    {"22021000", "REFRIGERANTE COLA 2L"},
    {"04012010", "LEITE UHT INTEGRAL 1L"},
    {"02071400", "COXA E SOBRECOXA DE FRANGO KG"},
    {"02013000", "CARNE BOVINA PATINHO KG"},
    {"11010010", "FARINHA DE TRIGO 1KG"},
    {"15171000", "MARGARINA C/ SAL 500G"},
    {"19053100", "BISCOITO RECHEADO CHOCOLATE 140G"},
    {"20098990", "SUCO DE UVA INTEGRAL 1L"},
    {"48182000", "LENCO DE PAPEL 50UN"},
    {"96190000", "FRALDA DESCARTAVEL G 30UN"},
    {"33051000", "SHAMPOO ANTICASPA 350ML"},
    {"38089419", "DESINFETANTE LAVANDA 2L"},
    {"21032010", "KETCHUP TRADICIONAL 400G"},
    {"18063210", "CHOCOLATE AO LEITE 90G"},
    {"04051000", "MANTEIGA C/ SAL 200G"},
    {"16010000", "LINGUICA TOSCANA KG"},
    {"20029090", "MOLHO DE TOMATE 340G"},
    {"25010020", "SAL REFINADO 1KG"},
};

// Descriptions a rule's keywords rarely contain, for products of a rule's code that it must not select.
const char* const kGenericas[] = {
    "PRODUTO DIVERSO UN",   "MERCADORIA SORTIDA KG", "KIT PROMOCIONAL 3UN", "EMBALAGEM ECONOMICA 2KG",
    "ITEM DE CONVENIENCIA", "PECA AVULSA UN",        "MISTURA PRONTA 200G", "CONGELADO SORTIDO 1KG",
    "ARTIGO DE MERCEARIA",  "GRANEL DIVERSO KG",     "PACOTE FAMILIA 5KG",  "UNIDADE DE REPOSICAO",
};

// Situations other than 6, which keep a product with a rule's NCM out of every rule.
const int kOutrasSituacoes[] = {1, 4, 7, 49};

struct RegraLida {
    QString codigo;
    QString palavrasChave;
    QStringList palavras;
};

// The rules are read and split into keywords once, at the first call, and the same list is shared
// by all later calls.
const std::vector<RegraLida>& Regras() {
    static const std::vector<RegraLida> regras = [] {
        std::vector<RegraLida> lidas;
        for (const RegraNCM& regra : RegrasNCM()) {
            const QString palavras = QString::fromUtf8(regra.palavrasChave);
            lidas.push_back({QString::fromUtf8(regra.codigo), palavras, SepararPalavrasChave(palavras)});
        }
        return lidas;
    }();
    return regras;
}

QString Literal(const QString& texto) {
    if (texto.isNull()) return QStringLiteral("NULL");
    QString dobrado = texto;
    dobrado.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + dobrado + QLatin1Char('\'');
}

class Sorteio {
public:
    explicit Sorteio(quint32 semente) : gerador_(semente) {}
    // Returns a value from 0 to limite - 1; limite must be at least 1.
    int Ate(int limite) { return static_cast<int>(gerador_.bounded(static_cast<quint32>(limite))); }
    // True for draws 0 to porCento - 1 out of 100, so Chance(25) is true for 25 of the 100 values.
    bool Chance(int porCento) { return Ate(100) < porCento; }
    template <class T, size_t N>
    const T& Um(const T (&itens)[N]) {
        // The array's size is deduced from its type, so the index always falls inside the array.
        return itens[Ate(static_cast<int>(N))];
    }

private:
    QRandomGenerator gerador_;
};

// The NCM of a product of the rule's code: the code itself, or with two more digits as many ERPs
// store it.
QString NcmDaRegra(Sorteio& sorteio, const QString& codigo) {
    // One time in four, two digits are added from 00 to 99: code "22030000" may become
    // "2203000042". Either way, the rule's code is still its prefix.
    return sorteio.Chance(25) ? codigo + QStringLiteral("%1").arg(sorteio.Ate(100), 2, 10, QLatin1Char('0'))
                              : codigo;
}

Produto Qualificado(Sorteio& sorteio) {
    const auto& regras = Regras();
    for (;;) {
        // The loop ends only when a candidate passes ProdutoQualificaDemo; a candidate that fails
        // is thrown away and a new rule is drawn.
        const RegraLida& regra = regras[static_cast<size_t>(sorteio.Ate(static_cast<int>(regras.size())))];
        Produto produto;
        produto.ncm = NcmDaRegra(sorteio, regra.codigo);
        if (regra.palavrasChave.isEmpty()) {
            // If no entry has the rule's code, the description stays null. The product then
            // qualifies only through this rule's empty keywords.
            for (const SemPalavra& grupo : kSemPalavra)
                if (regra.codigo == QLatin1String(grupo.codigo))
                    produto.descricao = QString::fromUtf8(grupo.descricoes[sorteio.Ate(3)]);
            // A product without description still qualifies where the code alone decides.
            if (sorteio.Chance(5)) produto.descricao = QString();
        } else {
            QStringList palavras;
            for (const QString& palavra : regra.palavras)
                if (!palavra.isEmpty()) palavras << palavra;
            // A keyword plus a tail, for example a keyword "ARROZ" with "1KG" gives "ARROZ 1KG";
            // ProdutoQualificaDemo finds the keyword in it without regard to case.
            produto.descricao = palavras[sorteio.Ate(static_cast<int>(palavras.size()))] + QLatin1Char(' ') +
                                QString::fromUtf8(sorteio.Um(kComplementos));
        }
        if (ProdutoQualificaDemo(produto.ncm, produto.situacaoPIS, produto.descricao)) return produto;
    }
}

Produto NaoQualificado(Sorteio& sorteio) {
    const auto& regras = Regras();
    for (;;) {
        Produto produto;
        // The draw splits the non-qualifying kinds: 0-44 another NCM, 45-74 another PIS situation,
        // 75-91 a generic description, 92-95 no description, 96-99 a short NCM or none.
        const int tipo = sorteio.Ate(100);
        if (tipo < 45) {
            // Another NCM altogether.
            const Outro& outro = sorteio.Um(kOutros);
            produto.ncm = QString::fromUtf8(outro.ncm);
            produto.descricao = QString::fromUtf8(outro.descricao);
            // Half of these products keep situation 6; they fail only because their NCM has no
            // rule.
            produto.situacaoPIS = sorteio.Chance(50) ? 6 : sorteio.Um(kOutrasSituacoes);
        } else {
            const RegraLida& regra =
                regras[static_cast<size_t>(sorteio.Ate(static_cast<int>(regras.size())))];
            produto.ncm = NcmDaRegra(sorteio, regra.codigo);
            if (tipo < 75) {
                // The rule's own product, but taxed in another PIS situation.
                produto.situacaoPIS = sorteio.Um(kOutrasSituacoes);
                // When the rule's first keyword is empty or missing, a generic description is used
                // instead.
                produto.descricao = regra.palavras.isEmpty() || regra.palavras.first().isEmpty()
                                        ? QString::fromUtf8(sorteio.Um(kGenericas))
                                        : regra.palavras.first() + QLatin1Char(' ') +
                                              QString::fromUtf8(sorteio.Um(kComplementos));
            } else if (tipo < 92) {
                // The rule's code and situation, but a description without its keywords.
                produto.descricao = QString::fromUtf8(sorteio.Um(kGenericas));
            } else if (tipo < 96) {
                produto.descricao = QString();  // no description
            } else {
                // An NCM too short to begin with any code, or none at all.
                produto.ncm = sorteio.Chance(50) ? regra.codigo.left(4) : QString();
                produto.descricao = regra.palavras.isEmpty() || regra.palavras.first().isEmpty()
                                        ? QString::fromUtf8(sorteio.Um(kGenericas))
                                        : regra.palavras.first() + QStringLiteral(" UN");
            }
        }
        // This is the opposite test from Qualificado: a candidate is kept only if it does not
        // qualify.
        if (!ProdutoQualificaDemo(produto.ncm, produto.situacaoPIS, produto.descricao)) return produto;
    }
}

void Executar(const Motor::DatabasePtr& banco, const QString& sql) {
    // With dbFailOnError, a failing statement is reported as an error instead of being passed
    // over.
    banco->Execute(sql, Motor::dbFailOnError);
}

void CriarTabelas(const Motor::DatabasePtr& banco, bool habilita9141) {
    Executar(banco, QStringLiteral("CREATE TABLE TABELA_CONFIG (MINHA_UN INTEGER, VERSAO TEXT(20), "
                                   "RAZAO_SOCIAL TEXT(60))"));
    Executar(banco, QStringLiteral("INSERT INTO TABELA_CONFIG (MINHA_UN, VERSAO, RAZAO_SOCIAL) "
                                   "VALUES (1, '11.02', 'MERCADO DEMONSTRACAO LTDA')"));

    Executar(banco, QStringLiteral(
                        "CREATE TABLE TABELA_HABILITA (CODIGO LONG, HABILITADO YESNO, DESCRICAO TEXT(80))"));
    // The unique index on CODIGO lets each option code appear only once.
    Executar(banco, QStringLiteral("CREATE UNIQUE INDEX CODIGO ON TABELA_HABILITA (CODIGO)"));
    const struct {
        int codigo;
        bool habilitado;
        const char* descricao;
    } opcoes[] = {
        {1001, true, "EMITIR CUPOM FISCAL"},
        {9072, false, "EMPRESA DO SIMPLES NACIONAL"},
        {9122, false, "SIMPLES NACIONAL COM SUBLIMITE EXCEDIDO"},
        {9141, habilita9141, "PIS/COFINS NAO CUMULATIVO"},
    };
    // Option 9141 is the only one that follows the caller's choice; the other options are fixed.
    for (const auto& opcao : opcoes)
        Executar(banco,
                 QStringLiteral(
                     "INSERT INTO TABELA_HABILITA (CODIGO, HABILITADO, DESCRICAO) VALUES (%1, %2, '%3')")
                     .arg(opcao.codigo)
                     .arg(opcao.habilitado ? QStringLiteral("True") : QStringLiteral("False"))
                     .arg(QString::fromUtf8(opcao.descricao)));

    Executar(banco, QStringLiteral(
                        "CREATE TABLE TABELA_PRO (CODIGO TEXT(20), DESCRICAO TEXT(120), NCM TEXT(10), "
                        "UNIDADE TEXT(6), PRECO_VENDA CURRENCY, SITUACAO_TRIBUTARIA_PIS INTEGER, "
                        "Base_PIS DOUBLE, Aliquota_PIS DOUBLE, Base_Cofins DOUBLE, Aliquota_Cofins DOUBLE, "
                        "DATA_ATUALIZADO DATETIME, DATA_KVT DATETIME, DATA_WEB DATETIME)"));

    // The counter tables: a key column the ERP rewrites after the insert, the counter the database
    // fills and a date.
    const struct {
        const char* tabela;
        const char* contador;
        const char* chave;
        const char* data;
    } contadores[] = {
        {"TABELA_FLUXO", "CODIGO", "CODIGO_FLUXO", "DATA_INCLUSAO"},
        {"TABELA_MOV", "CONTADOR", "CODIGO_CONTADOR", "DATA_INCLUSAO"},
        {"TABELA_MOV_BANCARIA", "CODIGO", "CODIGO_MOV_BANCARIA", "DATA_INCLUSAO"},
        {"TABELA_CHEQUE", "CONTADOR", "CODIGO", "DATA_INCLUSAO"},
        {"TABELA_CREDITOS", "CODIGO", "CODIGO_CONTADOR", "DATA_ATUALIZADO"},
        {"TABELA_USO_SENHA", "CONTADOR", "CODIGO_CONTADOR", "DATA_INCLUSAO"},
        {"TABELA_USO_CUPONS", "CONTADOR", "CODIGO_CONTADOR", "DATA_ATUALIZADO"},
    };
    for (const auto& tabela : contadores) {
        // Example: the first entry creates TABELA_FLUXO with the counter column CODIGO and the key
        // column CODIGO_FLUXO.
        Executar(banco, QStringLiteral("CREATE TABLE %1 (%2 COUNTER, %3 LONG, %4 DATETIME, VALOR CURRENCY, "
                                       "HISTORICO TEXT(60))")
                            .arg(QString::fromUtf8(tabela.tabela), QString::fromUtf8(tabela.contador),
                                 QString::fromUtf8(tabela.chave), QString::fromUtf8(tabela.data)));
        // The index takes its name from the key column and is built on that column; the arguments
        // go in as (table, key).
        Executar(banco, QStringLiteral("CREATE INDEX %2 ON %1 (%2)")
                            .arg(QString::fromUtf8(tabela.tabela), QString::fromUtf8(tabela.chave)));
    }
}

}  // namespace

bool ProdutoQualificaDemo(const QString& ncm, int situacaoPIS, const QString& descricao) {
    // Both the NCM and the description must be non-null where the text is tested; null stands for
    // an empty field here, as in the register.
    if (ncm.isNull() || situacaoPIS != 6) return false;
    for (const RegraLida& regra : Regras()) {
        // The test is a prefix match with the rule's code, as in LEFT(NCM,n) of the rule
        // conditions.
        if (!ncm.startsWith(regra.codigo)) continue;
        if (regra.palavrasChave.isEmpty()) return true;
        // A product without a description can still qualify through a later rule that has empty
        // keywords.
        if (descricao.isNull()) continue;
        for (const QString& palavra : regra.palavras)
            if (descricao.contains(palavra, Qt::CaseInsensitive)) return true;
    }
    return false;
}

ResumoDemo CriarBancoDemo(const QString& caminho, const OpcoesDemo& opcoes) {
    // An existing file is never written over.
    if (QFileInfo::exists(caminho))
        throw Motor::ErroEngine(58, QStringLiteral("O arquivo já existe: %1").arg(caminho));
    if (opcoes.produtos < 0 || opcoes.qualificados > opcoes.produtos)
        throw Motor::ErroEngine(5, QStringLiteral("Quantidade de produtos inválida."));

    Sorteio sorteio(opcoes.semente);
    // With no count given, about a third of the products qualify, plus a random extra: 300
    // products give 100 plus 0 to 30. The +1 keeps the bound at least 1.
    const int qualificados = opcoes.qualificados >= 0
                                 ? opcoes.qualificados
                                 : opcoes.produtos / 3 + sorteio.Ate(opcoes.produtos / 10 + 1);
    std::vector<Produto> produtos;
    produtos.reserve(static_cast<size_t>(opcoes.produtos));
    for (int i = 0; i < opcoes.produtos; ++i)
        produtos.push_back(i < qualificados ? Qualificado(sorteio) : NaoQualificado(sorteio));
    // Mixed, as a register grows over the years.
    for (size_t i = produtos.size(); i > 1; --i)
        std::swap(produtos[i - 1], produtos[static_cast<size_t>(sorteio.Ate(static_cast<int>(i)))]);

    Motor::DatabasePtr banco = Motor::Engine().CreateDatabase(caminho, Configuracao::SenhaBanco());
    CriarTabelas(banco, opcoes.habilita9141);

    ResumoDemo resumo;
    int codigo = 0;
    // The products go in batches, each one transaction: a commit per row would cost a wait for the
    // disk per row where the file keeps a rollback journal with full syncs (a shared folder).
    constexpr int kLote = 5000;
    banco->BeginTrans();
    for (const Produto& produto : produtos) {
        // The check comes before the increment, so a commit follows each 5000th row: after rows
        // 5000, 10000 and so on.
        if (codigo > 0 && codigo % kLote == 0) {
            banco->CommitTrans();
            banco->BeginTrans();
        }
        ++codigo;
        // The price runs from 1.00 to 99.99 and is always written with two decimals.
        const QString preco = QString::number(1 + sorteio.Ate(9900) / 100.0, 'f', 2);
        Executar(
            banco,
            QStringLiteral("INSERT INTO TABELA_PRO (CODIGO, DESCRICAO, NCM, UNIDADE, PRECO_VENDA, "
                           "SITUACAO_TRIBUTARIA_PIS, Base_PIS, Aliquota_PIS, Base_Cofins, Aliquota_Cofins, "
                           "DATA_ATUALIZADO) VALUES (%1, %2, %3, %4, %5, %6, 0, 0, 0, 0, #01/15/2024#)")
                .arg(Literal(QString::number(codigo)), Literal(produto.descricao), Literal(produto.ncm),
                     Literal(sorteio.Chance(70) ? QStringLiteral("UN") : QStringLiteral("KG")), preco)
                .arg(produto.situacaoPIS));
        ++resumo.produtos;
        if (ProdutoQualificaDemo(produto.ncm, produto.situacaoPIS, produto.descricao)) ++resumo.qualificados;
    }
    banco->CommitTrans();
    // Indexed as the ERP has them: the product's code is its key, the NCM is searched by prefix.
    Executar(banco, QStringLiteral("CREATE UNIQUE INDEX PrimaryKey ON TABELA_PRO (CODIGO)"));
    Executar(banco, QStringLiteral("CREATE INDEX NCM ON TABELA_PRO (NCM)"));
    banco->Close();
    return resumo;
}
