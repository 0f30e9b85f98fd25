// The NCM table (built in and read from the government's JSON or a CSV), the products' NCM check,
// its export, and the correction with its undo, on real databases through the real program.

#include "ambiente_converte.h"
#include "janela_teste.h"

#include "app/janela/marca_foco_lista.h"
#include "app/regras_ncm.h"
#include "app/tabela_ncm.h"
#include "app/verificacao_ncm.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProcess>

namespace {

using namespace TesteConverte;

// Stands for "today" whenever a table is read here. It falls after 30/06/2026, so 2201.90.00,
// which ends on that date, is out of force. The window test also sets it as the platform's clock.
const QDate kHojeTabela(2026, 12, 10);

// Has seven entries, of which only 2201.10.00, 2201.90.00 and 2205.11.00 are 8-digit codes. The
// others are the chapter, heading and subheading levels whose descriptions are joined into the
// long description. The 2205.11.00 entry starts in 2026, so it is newer than the built-in table.
QByteArray JsonOficial() {
    // The government's form: every level, descriptions with dashes and HTML tags, dates of force.
    return QByteArrayLiteral(R"({
  "Data_Ultima_Atualizacao_NCM": "Vigente em 02/12/2026",
  "Ato": "Resolução Gecex nº 999/2026",
  "Nomenclaturas": [
    {"Codigo": "22", "Descricao": "Bebidas, líquidos alcoólicos e vinagres.", "Data_Inicio": "01/04/2022", "Data_Fim": "31/12/9999", "Tipo_Ato_Ini": "Res Camex", "Numero_Ato_Ini": "272", "Ano_Ato_Ini": "2021"},
    {"Codigo": "22.01", "Descricao": "Águas, incluindo as águas minerais <i>naturais</i>.", "Data_Inicio": "01/04/2022", "Data_Fim": "31/12/9999", "Tipo_Ato_Ini": "Res Camex", "Numero_Ato_Ini": "272", "Ano_Ato_Ini": "2021"},
    {"Codigo": "2201.10.00", "Descricao": "- Águas minerais e águas gaseificadas", "Data_Inicio": "01/04/2022", "Data_Fim": "31/12/9999", "Tipo_Ato_Ini": "Res Camex", "Numero_Ato_Ini": "272", "Ano_Ato_Ini": "2021"},
    {"Codigo": "2201.90.00", "Descricao": "- Outras", "Data_Inicio": "01/04/2022", "Data_Fim": "30/06/2026", "Tipo_Ato_Ini": "Res Camex", "Numero_Ato_Ini": "272", "Ano_Ato_Ini": "2021"},
    {"Codigo": "22.05", "Descricao": "Vermutes e outros vinhos de uvas frescas.", "Data_Inicio": "01/04/2022", "Data_Fim": "31/12/9999", "Tipo_Ato_Ini": "Res Camex", "Numero_Ato_Ini": "272", "Ano_Ato_Ini": "2021"},
    {"Codigo": "2205.1", "Descricao": "- Em recipientes de capacidade não superior a 2 l:", "Data_Inicio": "01/04/2022", "Data_Fim": "31/12/9999", "Tipo_Ato_Ini": "Res Camex", "Numero_Ato_Ini": "272", "Ano_Ato_Ini": "2021"},
    {"Codigo": "2205.11.00", "Descricao": "-- <b>Vermute</b> tinto", "Data_Inicio": "01/01/2026", "Data_Fim": "31/12/9999", "Tipo_Ato_Ini": "Res Gecex", "Numero_Ato_Ini": "999", "Ano_Ato_Ini": "2026"}
  ]
})");
}

// The ASSERT_TRUE only returns from this helper, not from the calling test. A file that fails to
// open is recorded as a failure, and the caller still goes on.
void Gravar(const QString& caminho, const QByteArray& conteudo) {
    QFile arquivo(caminho);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write(conteudo);
}

// The built-in table holds 10932 codes. Exact lookups need all 8 digits, so the 7-digit 2201100 is
// absent while the 4-digit prefix 2201 is found. A prefix gets the long description of its
// heading.
TEST(TabelaNCM, EmbutidaTemAsDescricoesEOsTresCodigosDasRegrasQueNaoConstam) {
    const auto tabela = TabelaNCM::Embutida();
    EXPECT_EQ(tabela->Nome(), QStringLiteral("Tabela NCM embutida (2023)"));
    EXPECT_EQ(tabela->Quantidade(), 10932);
    EXPECT_TRUE(tabela->Contem(u"22011000"));
    EXPECT_TRUE(tabela->Contem(u"07129010"));
    EXPECT_FALSE(tabela->Contem(u"2201100"));
    EXPECT_TRUE(tabela->ContemPrefixo(u"2201"));
    EXPECT_FALSE(tabela->ContemPrefixo(u"9999"));
    EXPECT_EQ(tabela->DescricaoCurta(u"22011000"), QStringLiteral("Águas minerais e águas gaseificadas"));
    EXPECT_TRUE(tabela->Descricao(u"22011000").startsWith(QStringLiteral("Águas, incluindo")));
    EXPECT_TRUE(tabela->Descricao(u"2201").startsWith(QStringLiteral("Águas, incluindo")));

    QStringList regras;
    // Turns each built-in rule into its item text, the same text the window's list shows, so the
    // rules are checked as the user sees them.
    for (const RegraNCM& regra : RegrasNCM()) regras << TextoItemRegra(regra);
    QStringList codigos;
    // RegrasForaDaTabela yields one warning line per rule whose code the table lacks. Each line
    // starts with that 8-digit code.
    for (const QString& linha : RegrasForaDaTabela(regras, *tabela)) {
        EXPECT_TRUE(linha.contains(QStringLiteral("não consta da tabela NCM"))) << linha.toStdString();
        // Each warning starts with the code, so the first eight characters identify the rule.
        codigos << linha.left(8);
    }
    EXPECT_EQ(codigos, (QStringList{QStringLiteral("07129020"), QStringLiteral("22051100"),
                                    QStringLiteral("39172290")}));
}

TEST(TabelaNCM, JsonOficialNiveisMarcasCodigoVencidoECodigoNovo) {
    const auto tabela = TabelaNCM::LerConteudo(JsonOficial(), QStringLiteral("ncm.json"), kHojeTabela);
    EXPECT_EQ(tabela->Nome(), QStringLiteral("Tabela NCM: vigente em 02/12/2026"));
    // Traced: 22, 22.01, 22.05 and 2205.1 are not 8-digit codes. 2201.90.00 ended on 30/06/2026,
    // before 10/12/2026. That leaves 22011000 and 22051100.
    EXPECT_EQ(tabela->Quantidade(), 2);
    EXPECT_TRUE(tabela->Contem(u"22011000"));
    EXPECT_FALSE(tabela->Contem(u"22019000")) << "vencido em 30/06/2026";
    EXPECT_TRUE(tabela->Contem(u"22051100")) << "código mais novo que a tabela embutida";
    EXPECT_FALSE(TabelaNCM::Embutida()->Contem(u"22051100"));
    // Levels joined as the built-in table joins them, without the HTML tags.
    EXPECT_EQ(tabela->Descricao(u"22051100"),
              QStringLiteral("Vermutes e outros vinhos de uvas frescas. - Em recipientes de capacidade não "
                             "superior a 2 l: -- Vermute tinto"));
    // The short description is the leaf level alone, with its leading dashes and the <b> tags
    // removed.
    EXPECT_EQ(tabela->DescricaoCurta(u"22051100"), QStringLiteral("Vermute tinto"));
    // A 4-digit prefix gets the 22.01 heading's text with the <i> tags stripped and no deeper
    // level appended.
    EXPECT_EQ(tabela->Descricao(u"2201"), QStringLiteral("Águas, incluindo as águas minerais naturais."));
    // The same code read on a day before it ended is in force.
    EXPECT_TRUE(TabelaNCM::LerConteudo(JsonOficial(), QStringLiteral("ncm.json"), QDate(2026, 6, 30))
                    ->Contem(u"22019000"));
}

// A CSV in the built-in layout is accepted. Every other case must throw ErroTabelaNCM whose
// message names the file and the reason.
TEST(TabelaNCM, CsvNoFormatoEmbutidoEArquivosRecusadosComOMotivo) {
    QTemporaryDir pasta;
    const QString csv = pasta.filePath(QStringLiteral("tabela.csv"));
    // Exercises CRLF line ends, a header row, a dotted code that must be reduced to 22011000, and
    // a quoted description whose semicolon must not split the field.
    Gravar(csv, "codigo;descricao\r\n2201.10.00;\"Aguas; minerais\"\r\n");
    const auto tabela = TabelaNCM::Ler(csv, kHojeTabela);
    EXPECT_EQ(tabela->Nome(), QStringLiteral("Tabela NCM: tabela.csv"));
    EXPECT_EQ(tabela->Descricao(u"22011000"), QStringLiteral("Aguas; minerais"));

    // Makes a directory with a .json name so that reading it hits the "is a folder" case rather
    // than "not found".
    QDir(pasta.path()).mkdir(QStringLiteral("pasta.json"));
    // Each case pairs a file name with what to write and the text its refusal message must
    // contain.
    const struct {
        const char* nome;
        QByteArray conteudo;  // not written when empty and the name has no extension
        const char* motivo;
    } casos[] = {
        {"ausente.json", {}, "arquivo não encontrado"},
        {"pasta.json", {}, "é uma pasta"},
        {"vazio.json", " \n", "o arquivo está vazio"},
        {"quebrado.json", JsonOficial().left(300), "o JSON está corrompido"},
        {"outro.json", R"({"Nomenclatura": []})", "falta a lista \"Nomenclaturas\""},
        {"sem8.json", R"({"Nomenclaturas": [{"Codigo": "22.01", "Descricao": "Águas"}]})",
         "nenhum código NCM de 8 dígitos em vigor"},
        {"vencidos.json",
         R"({"Nomenclaturas": [{"Codigo": "2201.10.00", "Descricao": "x", "Data_Fim": "01/01/2020"}]})",
         "nenhum código NCM de 8 dígitos em vigor"},
        {"texto.csv", "isto nao e uma tabela\n", "não é JSON nem CSV no formato codigo;descricao (linha 1"},
        {"codigo.csv", "codigo;descricao\n2201X000;Aguas\n", "linha 2: código NCM inválido \"2201X000\""},
        {"latin1.csv", "22011000;\xC1guas\n", "não está em UTF-8"},
    };
    // SCOPED_TRACE tags any failure inside the loop with the case's file name.
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const QString caminho = pasta.filePath(QString::fromUtf8(caso.nome));
        // Empty content means nothing is written. So ausente.json never exists and pasta.json
        // stays the directory made above, while vazio.json gets " \n" and is written.
        if (!caso.conteudo.isEmpty()) Gravar(caminho, caso.conteudo);
        // Any successful return counts as a failure. Only ErroTabelaNCM is caught, so another
        // exception type escapes and fails the test.
        try {
            TabelaNCM::Ler(caminho, kHojeTabela);
            ADD_FAILURE() << "aceito";
        } catch (const ErroTabelaNCM& erro) {
            // The path is compared in native separators, so the message must show it in the
            // platform's own form.
            EXPECT_TRUE(erro.Mensagem().contains(QDir::toNativeSeparators(caminho))) << erro.what();
            EXPECT_TRUE(erro.Mensagem().contains(QString::fromUtf8(caso.motivo))) << erro.what();
        }
    }
}

// Each row gives an NCM value, whether it is valid, the expected reason and the expected
// suggestion. The cases show that separators and spaces are dropped, and that 7 or 9 digits get a
// leading zero when the padded code is in the table. For example, "712.90.10" becomes 7129010 and
// then 07129010. The 9-digit "220110001" would become 0220110001, whose first eight digits
// 02201100 are not in the table, so it gets no suggestion.
TEST(VerificacaoNCM, MotivoESugestaoDeCadaForma) {
    const auto tabela = TabelaNCM::Embutida();
    const struct {
        QVariant ncm;
        bool valido;
        MotivoNCM motivo;
        const char* sugerido;
    } casos[] = {
        {QStringLiteral("22011000"), true, MotivoNCM::Vazio, ""},
        {QStringLiteral("2201100012"), true, MotivoNCM::Vazio, ""},
        {QVariant(), false, MotivoNCM::Vazio, ""},
        {QStringLiteral(""), false, MotivoNCM::Vazio, ""},
        {QStringLiteral("   "), false, MotivoNCM::Vazio, ""},
        {QStringLiteral("2201.10.00"), false, MotivoNCM::NaoDigitos, "22011000"},
        {QStringLiteral(" 22011000"), false, MotivoNCM::NaoDigitos, "22011000"},
        {QStringLiteral("2201-10-00"), false, MotivoNCM::NaoDigitos, "22011000"},
        {QStringLiteral("2201 10 00 12"), false, MotivoNCM::NaoDigitos, "2201100012"},
        {QStringLiteral("712.90.10"), false, MotivoNCM::NaoDigitos, "07129010"},
        {QStringLiteral("22O11000"), false, MotivoNCM::NaoDigitos, ""},
        {QStringLiteral("7129010"), false, MotivoNCM::Tamanho, "07129010"},
        {QStringLiteral("712901099"), false, MotivoNCM::Tamanho, "0712901099"},
        {QStringLiteral("1901"), false, MotivoNCM::Tamanho, ""},
        {QStringLiteral("220110001"), false, MotivoNCM::Tamanho, ""},
        {QStringLiteral("07129020"), false, MotivoNCM::ForaDaTabela, ""},
        {QStringLiteral("9999999912"), false, MotivoNCM::ForaDaTabela, ""},
        {QStringLiteral("7129020"), false, MotivoNCM::Tamanho, ""},
    };
    // SCOPED_TRACE uses the text form of the value; a Null QVariant shows as an empty string.
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.ncm.toString().toStdString());
        const DiagnosticoNCM diagnostico = DiagnosticarNCM(caso.ncm, *tabela);
        EXPECT_EQ(diagnostico.valido, caso.valido);
        // The reason is only asserted for invalid values, since a valid diagnosis carries whatever
        // reason the code leaves there.
        if (!caso.valido) {
            EXPECT_EQ(diagnostico.motivo, caso.motivo);
        }
        // The suggestion is asserted for every case and must be empty for valid values and for
        // values with no usable digits, such as "22O11000" with a letter O.
        EXPECT_EQ(diagnostico.sugerido, QString::fromUtf8(caso.sugerido));
    }
}

// ---- The program itself --------------------------------------------------------------------------

struct Saida {
    // Stays -1 when the process crashed or was killed, so a crash never passes as exit code 0.
    int status = -1;
    QString saida;
    QString erros;
};

// Every row of TABELA_PRO, every column, in the table's order.
using Linhas = std::vector<std::vector<QVariant>>;

// Each test gets its own temporary folder holding Velmo.mdb. The converte binary found through
// VELMO_BIN runs with that folder as its working directory, so journals land there too.
class NcmPrograma : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pasta.isValid()); }
    QString Banco() const { return QDir(pasta.path()).filePath(QStringLiteral("Velmo.mdb")); }
    QString Caminho(const QString& nome) const { return QDir(pasta.path()).filePath(nome); }

    // Starts converte with the given arguments, waits up to 30 s to start and 120 s to finish, and
    // collects stdout and stderr as UTF-8. EXPECT is used instead of ASSERT, so a timeout still
    // returns whatever output was produced.
    Saida Rodar(const QStringList& argumentos) {
        QProcess processo;
        processo.setWorkingDirectory(pasta.path());
        processo.start(qEnvironmentVariable("VELMO_BIN") + QStringLiteral("/converte"), argumentos);
        EXPECT_TRUE(processo.waitForStarted(30000));
        // Closing stdin gives the program end-of-file if it ever reads a confirmation, instead of
        // blocking until the timeout.
        processo.closeWriteChannel();
        EXPECT_TRUE(processo.waitForFinished(120000));
        Saida saida;
        saida.status = processo.exitStatus() == QProcess::NormalExit ? processo.exitCode() : -1;
        saida.saida = QString::fromUtf8(processo.readAllStandardOutput());
        saida.erros = QString::fromUtf8(processo.readAllStandardError());
        return saida;
    }

    // Reads every row and column of TABELA_PRO through a snapshot. Comparing the whole result
    // shows a change in any column, not only NCM.
    Linhas LerTudo() {
        auto banco = Motor::Engine().OpenDatabase(Banco(), false, true,
                                                  QStringLiteral(";pwd=") + Configuracao::SenhaBanco());
        auto registros =
            banco->OpenRecordset(QStringLiteral("SELECT * FROM TABELA_PRO"), Motor::dbOpenSnapshot);
        Linhas linhas;
        // The column count is taken once from the recordset, so the rows follow the table's actual
        // layout.
        const int colunas = registros->Fields().Count();
        for (; !registros->Eof(); registros->MoveNext()) {
            std::vector<QVariant> linha;
            for (int coluna = 0; coluna < colunas; ++coluna)
                linha.push_back(registros->Campo(coluna)->Value());
            linhas.push_back(std::move(linha));
        }
        registros->Close();
        banco->Close();
        return linhas;
    }

    // The register of a shop: every malformed form, Null and 10-digit NCMs, shared codes.
    static std::vector<Produto> Produtos() {
        // Nineteen rows. P01, P09 and r1 are valid. Two are empty (P07, P08), and ten hold
        // non-digit characters: P02, P03, P04, P12, P'13, R1, both S1, the empty code and NULO.
        // Three have the wrong length (P05, P06, P10), and P11 is not in the table. That gives 16
        // outside the table and 11 with suggestions, since P12 and P06 get none and P11 has none
        // to give. Nine of those can be corrected, because R1 clashes with r1 and the NULO row's
        // code is set to Null.
        return {
            {QStringLiteral("P01"), QStringLiteral("22011000"), 6, QStringLiteral("AGUA MINERAL 500ML")},
            {QStringLiteral("P02"), QStringLiteral("2201.10.00"), 6, QStringLiteral("AGUA MINERAL C/ GAS")},
            {QStringLiteral("P03"), QStringLiteral(" 22011000"), 6, QStringLiteral("AGUA 20L")},
            {QStringLiteral("P04"), QStringLiteral("2201-10-00"), 1, QStringLiteral("AGUA TONICA")},
            {QStringLiteral("P05"), QStringLiteral("7129010"), 6, QStringLiteral("ALHO EM PO 50G")},
            {QStringLiteral("P06"), QStringLiteral("1901"), 6, QStringLiteral("MISTURA BOLO")},
            {QStringLiteral("P07"), QVariant(), 6, QStringLiteral("SEM NCM")},
            {QStringLiteral("P08"), QStringLiteral(""), 6, QStringLiteral("NCM VAZIO")},
            {QStringLiteral("P09"), QStringLiteral("0403200099"), 6, QStringLiteral("IOGURTE GREGO")},
            {QStringLiteral("P10"), QStringLiteral("403200099"), 6, QStringLiteral("IOGURTE NATURAL")},
            {QStringLiteral("P11"), QStringLiteral("07129020"), 6, QStringLiteral("ALHO DESIDRATADO")},
            {QStringLiteral("P12"), QStringLiteral("22O11000"), 6, QStringLiteral("AGUA COM LETRA")},
            {QStringLiteral("P'13"), QStringLiteral("2203.00.00"), 6, QStringLiteral("CERVEJA D'AGUA")},
            // One code on two rows that would end with the same NCM from different ones: the undo
            // could not tell them apart, so the correction leaves both.
            {QStringLiteral("R1"), QStringLiteral("2201.10.00"), 6, QStringLiteral("AGUA A")},
            {QStringLiteral("r1"), QStringLiteral("22011000"), 6, QStringLiteral("AGUA B")},
            // One code on two rows with the same malformed NCM: both are corrected and both undone.
            {QStringLiteral("S1"), QStringLiteral("2203-00-00"), 6, QStringLiteral("CERVEJA LATA")},
            {QStringLiteral("S1"), QStringLiteral("2203-00-00"), 6, QStringLiteral("CERVEJA LONG NECK")},
            {QStringLiteral(""), QStringLiteral("2201-10-00"), 6, QStringLiteral("CODIGO VAZIO")},
            {QStringLiteral("NULO"), QStringLiteral("2201.10.00"), 6, QStringLiteral("SEM CODIGO")},
        };
    }

    // The register above, with a Null code on the row "SEM CODIGO".
    void CriarRegistro() {
        // Builds the database from Produtos() and then reopens it to set the code of the NULO row
        // to Null. The register then has a product with no code at all, which the correction must
        // skip.
        DadosBanco dados;
        dados.produtos = Produtos();
        CriarBanco(Banco(), dados);
        auto banco = Motor::Engine().OpenDatabase(Banco(), false, false,
                                                  QStringLiteral(";pwd=") + Configuracao::SenhaBanco());
        banco->Execute(QStringLiteral("UPDATE TABELA_PRO SET CODIGO = NULL WHERE CODIGO = 'NULO'"),
                       Motor::dbFailOnError);
        banco->Close();
    }

    // The QTemporaryDir removes the folder and the database when the fixture is destroyed.
    QTemporaryDir pasta;
};

// The verification prints the table, the rule warnings and the counts, and exports the flagged
// products. It must leave the database exactly as it was.
TEST_F(NcmPrograma, VerificacaoRelataTabelaRegrasEContagensEExporta) {
    CriarRegistro();
    const Linhas antes = LerTudo();
    const QString exportar = Caminho(QStringLiteral("verificacao.csv"));
    const Saida saida = Rodar({QStringLiteral("--verificar-ncm"), QStringLiteral("--exportar"), exportar});
    ASSERT_EQ(saida.status, 0) << saida.erros.toStdString();
    const QStringList linhas = saida.saida.split(QLatin1Char('\n'));
    // Nine lines: the table's name, three rule warnings, four counts by reason, and the total.
    ASSERT_GE(linhas.size(), 9) << saida.saida.toStdString();
    EXPECT_TRUE(linhas[0].startsWith(QStringLiteral("Tabela NCM embutida (2023)")))
        << linhas[0].toStdString();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(linhas[1 + i].startsWith(QStringList{"07129020", "22051100", "39172290"}[i]));
        EXPECT_TRUE(linhas[1 + i].contains(QStringLiteral("não consta da tabela NCM")));
    }
    // The counts match the register traced above: 2 empty, 10 non-digit, 3 wrong length, 1 outside
    // the table, and 16 of 19 with 11 suggestions.
    EXPECT_EQ(linhas[4], QStringLiteral("Produtos com NCM vazio: 2"));
    EXPECT_EQ(linhas[5], QStringLiteral("Produtos com NCM com caracteres que não são dígitos: 10"));
    EXPECT_EQ(linhas[6], QStringLiteral("Produtos com NCM de tamanho diferente de 8 ou 10 dígitos: 3"));
    EXPECT_EQ(linhas[7], QStringLiteral("Produtos com NCM de 8 (ou 10) dígitos que não consta da tabela: 1"));
    EXPECT_EQ(linhas[8], QStringLiteral("Total de produtos com NCM fora da tabela: 16 de 19 lido(s); 11 com "
                                        "sugestão de correção."));
    // Compares every column of every row, so the read-only claim covers more than NCM.
    EXPECT_EQ(LerTudo(), antes) << "a verificação não muda nada";

    QFile arquivo(exportar);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QByteArray bytes = arquivo.readAll();
    // The export starts with a UTF-8 byte order mark, which is skipped before splitting on CRLF.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList csv = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    ASSERT_EQ(csv.size(), 18);  // header, 16 products, the empty text after the last line end
    EXPECT_EQ(csv[0], QStringLiteral("CODIGO;DESCRICAO;NCM;SITUACAO_PIS;MOTIVO;NCM_SUGERIDO;REGRA"));
    // Rows follow the register's order and include only flagged products, so P01 is absent and P02
    // is the first row. REGRA holds the item text of the rule whose code equals the suggestion.
    EXPECT_EQ(csv[1], QStringLiteral("P02;AGUA MINERAL C/ GAS;2201.10.00;6;NCM com caracteres que não são "
                                     "dígitos;22011000;22011000 | "));
    EXPECT_EQ(csv[3], QStringLiteral("P04;AGUA TONICA;2201-10-00;1;NCM com caracteres que não são "
                                     "dígitos;22011000;"))
        << "situação 1: nenhuma regra o seleciona";
    // P05's 7 digits are padded to 07129010, which the table contains.
    EXPECT_EQ(csv[4], QStringLiteral("P05;ALHO EM PO 50G;7129010;6;NCM com tamanho diferente de 8 ou 10 "
                                     "dígitos;07129010;"));
    EXPECT_EQ(csv[6], QStringLiteral("P07;SEM NCM;;6;NCM vazio;;"));
    // P10's 9 digits become 0403200099. Its rule's text contains semicolons, so the field is
    // quoted to stay one CSV column.
    EXPECT_EQ(csv[8], QStringLiteral(
                          "P10;IOGURTE NATURAL;403200099;6;NCM com tamanho diferente de 8 ou 10 "
                          "dígitos;0403200099;\"04032000 | IOG;IOGURTE;BEB LACT;DANONINHO;GREGO;CHAMYTO\""));
    // P11 has the right length but is not in the table, so it gets no suggestion and no rule.
    EXPECT_EQ(csv[9],
              QStringLiteral("P11;ALHO DESIDRATADO;07129020;6;NCM não consta da tabela NCM em uso;;"));
}

// Runs the correction and then its undo as separate program runs. Each time the whole table is
// compared row by row with what it should be.
TEST_F(NcmPrograma, CorrecaoEDesfazerComparadosLinhaALinha) {
    CriarRegistro();
    const Linhas antes = LerTudo();

    const Saida corrigir = Rodar({QStringLiteral("--corrigir-ncm"), QStringLiteral("--sim")});
    ASSERT_EQ(corrigir.status, 0) << corrigir.erros.toStdString();
    // Nine corrected, because the two rows left alone are R1 (it shares its code with r1
    // regardless of case) and NULO (it has no code).
    EXPECT_TRUE(corrigir.saida.contains(QStringLiteral("9 produto(s) teve(tiveram) o NCM corrigido.")))
        << corrigir.saida.toStdString();
    EXPECT_TRUE(corrigir.saida.contains(QStringLiteral(
        "2 produto(s) com sugestão não foi(foram) alterado(s) (sem código ou com código repetido).")));

    // Expected: exactly the NCM of the corrected rows, nothing else.
    Linhas esperado = antes;
    const int colunaNcm = 2;
    // S1 stands for both S1 rows, and the empty key for the row whose code is an empty text. R1,
    // r1 and the Null-coded row keep their NCM.
    const std::map<QString, QString> corrigidos = {
        {QStringLiteral("P02"), QStringLiteral("22011000")},
        {QStringLiteral("P03"), QStringLiteral("22011000")},
        {QStringLiteral("P04"), QStringLiteral("22011000")},
        {QStringLiteral("P05"), QStringLiteral("07129010")},
        {QStringLiteral("P10"), QStringLiteral("0403200099")},
        {QStringLiteral("P'13"), QStringLiteral("22030000")},
        {QStringLiteral("S1"), QStringLiteral("22030000")},
        {QStringLiteral(""), QStringLiteral("22011000")},
    };
    for (auto& linha : esperado) {
        // A Null code's toString() is an empty text and would match the "" entry. Skipping it
        // keeps the Null-coded row unchanged in the expectation.
        if (linha[0].isNull()) continue;
        const auto achado = corrigidos.find(linha[0].toString());
        if (achado != corrigidos.end()) linha[colunaNcm] = achado->second;
    }
    const Linhas depois = LerTudo();
    ASSERT_EQ(depois.size(), esperado.size());
    for (size_t i = 0; i < esperado.size(); ++i) EXPECT_EQ(depois[i], esperado[i]) << "linha " << i;

    // The closing message names the journal after "Diário: ", a prefix eight characters long.
    // Everything after it, trimmed, is the path.
    const qsizetype onde = corrigir.saida.indexOf(QStringLiteral("Diário: "));
    ASSERT_GE(onde, 0);
    const QString diario = corrigir.saida.mid(onde + 8).trimmed();
    EXPECT_TRUE(QFileInfo(diario).fileName().startsWith(QStringLiteral("corrigir-ncm_")));

    // The undo reads the journal written by the correction and must restore all nine rows.
    const Saida desfazer = Rodar({QStringLiteral("--desfazer"), diario, QStringLiteral("--sim")});
    ASSERT_EQ(desfazer.status, 0) << desfazer.erros.toStdString();
    EXPECT_TRUE(desfazer.saida.contains(QStringLiteral("9 produto(s) voltou(voltaram) ao NCM anterior.")))
        << desfazer.saida.toStdString();
    const Linhas desfeito = LerTudo();
    ASSERT_EQ(desfeito.size(), antes.size());
    for (size_t i = 0; i < antes.size(); ++i) EXPECT_EQ(desfeito[i], antes[i]) << "linha " << i;

    // A second undo of the same journal finds everything back already and changes nothing.
    const Saida outra = Rodar({QStringLiteral("--desfazer"), diario, QStringLiteral("--sim")});
    // All nine rows already hold their old NCM, so nothing is restored and no row is reported as
    // changed since the correction.
    ASSERT_EQ(outra.status, 0) << outra.erros.toStdString();
    EXPECT_TRUE(outra.saida.contains(QStringLiteral("Nenhum produto voltou ao NCM anterior.")))
        << outra.saida.toStdString();
    EXPECT_FALSE(outra.saida.contains(QStringLiteral("não foi(foram) mexido(s)")))
        << outra.saida.toStdString();
    // The database must still equal the state before the correction.
    EXPECT_EQ(LerTudo(), antes);
}

// The journal's path from a closing message.
QString DiarioDaSaida(const QString& saida) {
    // Returns an empty string when the message names no journal, so the following run gets an
    // empty path.
    const qsizetype onde = saida.indexOf(QStringLiteral("Diário: "));
    return onde < 0 ? QString() : saida.mid(onde + 8).trimmed();
}

// A product edited after the correction must be kept and named by the undo. The undo writes its
// own journal, and undoing that journal restores the corrected values.
TEST_F(NcmPrograma, DesfazerDeixaEDizOAlteradoDepoisEODesfazerSeDesfaz) {
    CriarRegistro();
    const Linhas antes = LerTudo();
    const Saida corrigir = Rodar({QStringLiteral("--corrigir-ncm"), QStringLiteral("--sim")});
    ASSERT_EQ(corrigir.status, 0) << corrigir.erros.toStdString();
    {
        // Someone types another NCM into P05 after the correction.
        auto banco = Motor::Engine().OpenDatabase(Banco(), false, false,
                                                  QStringLiteral(";pwd=") + Configuracao::SenhaBanco());
        // P05 now holds neither its old NCM nor the corrected one, so the undo cannot tell the
        // edit from the correction.
        banco->Execute(QStringLiteral("UPDATE TABELA_PRO SET NCM = '12345678' WHERE CODIGO = 'P05'"),
                       Motor::dbFailOnError);
        banco->Close();
    }
    // This snapshot includes P05's hand-typed NCM, which the final redo must also reproduce.
    const Linhas corrigido = LerTudo();
    const Saida desfazer =
        Rodar({QStringLiteral("--desfazer"), DiarioDaSaida(corrigir.saida), QStringLiteral("--sim")});
    ASSERT_EQ(desfazer.status, 0) << desfazer.erros.toStdString();
    // Eight restored, because P05 is excluded from the nine.
    EXPECT_TRUE(desfazer.saida.contains(QStringLiteral("8 produto(s) voltou(voltaram) ao NCM anterior.")))
        << desfazer.saida.toStdString();
    EXPECT_TRUE(desfazer.saida.contains(
        QStringLiteral("1 produto(s) alterado(s) depois da correção não foi(foram) mexido(s): P05.")))
        << desfazer.saida.toStdString();
    // The expected table is the original one except for P05, which keeps the value typed after the
    // correction.
    Linhas esperado = antes;
    for (auto& linha : esperado)
        if (linha[0].toString() == QLatin1String("P05")) linha[2] = QStringLiteral("12345678");
    const Linhas desfeito = LerTudo();
    ASSERT_EQ(desfeito.size(), esperado.size());
    for (size_t i = 0; i < esperado.size(); ++i) EXPECT_EQ(desfeito[i], esperado[i]) << "linha " << i;

    // The undo's own journal undoes the undo: back to the corrected NCMs, row by row.
    const QString diarioDesfazer = DiarioDaSaida(desfazer.saida);
    // An undo's journal is named desfazer-ncm_, unlike the correction's corrigir-ncm_ journal.
    EXPECT_TRUE(QFileInfo(diarioDesfazer).fileName().startsWith(QStringLiteral("desfazer-ncm_")));
    // Undoing the undo reapplies the eight corrected NCMs. P05 was not touched by the undo, so it
    // still matches the snapshot taken before it.
    const Saida refazer = Rodar({QStringLiteral("--desfazer"), diarioDesfazer, QStringLiteral("--sim")});
    ASSERT_EQ(refazer.status, 0) << refazer.erros.toStdString();
    const Linhas refeito = LerTudo();
    ASSERT_EQ(refeito.size(), corrigido.size());
    for (size_t i = 0; i < corrigido.size(); ++i) EXPECT_EQ(refeito[i], corrigido[i]) << "linha " << i;
}

// Builds 1400 products whose NCMs all hold letters, plus one valid product. Each product must be
// counted and exported exactly once.
TEST_F(NcmPrograma, MuitosNcmsDistintosEmCapitaisDiferentesContadosUmaVez) {
    // More distinct NCMs outside the table than one statement takes, each also in small letters
    // (the engine compares texts regardless of capitals), the two forms far apart in the list.
    CriarBanco(Banco(), DadosBanco{});
    {
        auto banco = Motor::Engine().OpenDatabase(Banco(), false, false,
                                                  QStringLiteral(";pwd=") + Configuracao::SenhaBanco());
        // One transaction with a single commit for 1401 inserts.
        banco->BeginTrans();  // one commit for the lot
        for (const bool minusculas : {false, true})
            for (int i = 0; i < 700; ++i) {
                // Gives NCM0000 to NCM0699. The second pass lowers them to ncm0000 and beyond, so
                // each text appears twice, differing only in capitals.
                const QString ncm = QStringLiteral("NCM%1").arg(i, 4, 10, QLatin1Char('0'));
                banco->Execute(
                    QStringLiteral("INSERT INTO TABELA_PRO (CODIGO, DESCRICAO, NCM, SITUACAO_TRIBUTARIA_PIS) "
                                   "VALUES ('%1%2', 'PRODUTO', '%3', 6)")
                        .arg(minusculas ? "m" : "M")
                        .arg(i)
                        .arg(minusculas ? ncm.toLower() : ncm),
                    Motor::dbFailOnError);
            }
        // Adds the one valid row, which makes the total 1401 read.
        banco->Execute(
            QStringLiteral("INSERT INTO TABELA_PRO (CODIGO, DESCRICAO, NCM, SITUACAO_TRIBUTARIA_PIS) "
                           "VALUES ('OK', 'AGUA', '22011000', 6)"),
            Motor::dbFailOnError);
        banco->CommitTrans();
        banco->Close();
    }
    const QString exportar = Caminho(QStringLiteral("v.csv"));
    const Saida saida = Rodar({QStringLiteral("--verificar-ncm"), QStringLiteral("--exportar"), exportar});
    ASSERT_EQ(saida.status, 0) << saida.erros.toStdString();
    // The trailing newline keeps a larger count that starts with 1400 from matching.
    EXPECT_TRUE(
        saida.saida.contains(QStringLiteral("Produtos com NCM com caracteres que não são dígitos: 1400\n")))
        << saida.saida.toStdString();
    EXPECT_TRUE(saida.saida.contains(
        QStringLiteral("Total de produtos com NCM fora da tabela: 1400 de 1401 lido(s)")));
    QFile arquivo(exportar);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    QStringList codigos;
    // mid(3) drops the byte order mark and mid(1) the header. The empty text after the last CRLF
    // is skipped.
    for (const QString& linha :
         QString::fromUtf8(arquivo.readAll().mid(3)).split(QStringLiteral("\r\n")).mid(1))
        if (!linha.isEmpty()) codigos << linha.section(QLatin1Char(';'), 0, 0);
    EXPECT_EQ(codigos.size(), 1400);
    // M5 and m5 are different codes to QSet, which compares case-sensitively, so 1400 distinct
    // codes means no product was exported twice.
    EXPECT_EQ(QSet<QString>(codigos.begin(), codigos.end()).size(), 1400) << "cada produto uma vez";
}

// A table file given with --tabela-ncm replaces the built-in one. A broken file stops both
// verification and correction before anything is printed, written or journaled.
TEST_F(NcmPrograma, TabelaDoArquivoOuRecusadaSemMudarNada) {
    CriarRegistro();
    const Linhas antes = LerTudo();
    const QString json = Caminho(QStringLiteral("tabela.json"));
    Gravar(json, JsonOficial());
    const Saida saida = Rodar({QStringLiteral("--verificar-ncm"), QStringLiteral("--tabela-ncm"), json});
    ASSERT_EQ(saida.status, 0) << saida.erros.toStdString();
    EXPECT_TRUE(saida.saida.startsWith(QStringLiteral("Tabela NCM: vigente em 02/12/2026")))
        << saida.saida.toStdString();

    const QString quebrado = Caminho(QStringLiteral("quebrado.json"));
    // The first 200 bytes cut the JSON mid-object.
    Gravar(quebrado, JsonOficial().left(200));
    for (const QString& operacao : {QStringLiteral("--verificar-ncm"), QStringLiteral("--corrigir-ncm")}) {
        const Saida recusada =
            Rodar({operacao, QStringLiteral("--tabela-ncm"), quebrado, QStringLiteral("--sim")});
        // Exit code 1 and an empty stdout show the refusal happened before any report.
        EXPECT_EQ(recusada.status, 1);
        EXPECT_TRUE(recusada.saida.isEmpty()) << recusada.saida.toStdString();
        EXPECT_TRUE(recusada.erros.contains(QDir::toNativeSeparators(quebrado)))
            << recusada.erros.toStdString();
        EXPECT_TRUE(recusada.erros.contains(QStringLiteral("o JSON está corrompido")))
            << recusada.erros.toStdString();
    }
    EXPECT_EQ(LerTudo(), antes);
    // No Diarios folder is created, so the correction wrote no journal.
    EXPECT_FALSE(QDir(Caminho(QStringLiteral("Diarios"))).exists());

    // A rules file with a code outside the table runs, with a warning.
    const QString regras = Caminho(QStringLiteral("regras.txt"));
    // 22011000 is in the built-in table and 22051100 is not, so only the second rule draws a
    // warning.
    Gravar(regras, "22011000 |\n22051100 | VERMUTE\n");
    const Saida consulta = Rodar({QStringLiteral("--consultar"), QStringLiteral("--regras"), regras});
    EXPECT_EQ(consulta.status, 0) << consulta.erros.toStdString();
    EXPECT_TRUE(consulta.erros.contains(QStringLiteral("Aviso: 22051100 não consta da tabela NCM em uso")))
        << consulta.erros.toStdString();
    // A rule whose code is in the table must not be mentioned on stderr at all.
    EXPECT_FALSE(consulta.erros.contains(QStringLiteral("22011000"))) << consulta.erros.toStdString();
}

// ---- The window -----------------------------------------------------------------------------------

class JanelaNCM : public Janela {};

// The window shows the table in use, decorates the rule items with descriptions and warnings,
// refuses a broken file and remembers a chosen file for the next window.
TEST_F(JanelaNCM, TabelaEscolhidaMostradaLembradaEItensComDescricaoEAviso) {
    CriarComProdutos();
    Abrir();
    MostrarEAtivar();
    auto* rotulo = Controle<QLabel>("lblTabelaNCM");
    auto* lista = Controle<QListWidget>("lstTabelas");
    EXPECT_EQ(rotulo->text(), QStringLiteral("Tabela NCM embutida (2023)"));
    EXPECT_FALSE(rotulo->isHidden());

    // Item texts stay the rules' own; the description is beside them and in the tooltip.
    const auto item = [lista](const QString& codigo) {
        // Returns the first item whose text starts with the code, or nullptr when there is none.
        for (int i = 0; i < lista->count(); ++i)
            if (lista->item(i)->text().startsWith(codigo)) return lista->item(i);
        return static_cast<QListWidgetItem*>(nullptr);
    };
    QListWidgetItem* agua = item(QStringLiteral("22011000"));
    QListWidgetItem* vermute = item(QStringLiteral("22051100"));
    ASSERT_TRUE(agua && vermute);
    // The item's text stays the rule's own text; the description lives in the kPapelDescricaoCurta
    // role and in the tooltip.
    EXPECT_EQ(agua->text(), QStringLiteral("22011000 | "));
    EXPECT_EQ(agua->data(kPapelDescricaoCurta).toString(),
              QStringLiteral("Águas minerais e águas gaseificadas"));
    EXPECT_TRUE(agua->toolTip().contains(QStringLiteral("22011000: Águas, incluindo as águas minerais")));
    // An item gets an icon only when its code is missing from the table in use.
    EXPECT_TRUE(agua->icon().isNull());
    EXPECT_FALSE(vermute->icon().isNull());
    EXPECT_TRUE(vermute->toolTip().contains(QStringLiteral("NCM não consta da tabela NCM em uso")));
    int marcados = 0;
    for (int i = 0; i < lista->count(); ++i) marcados += lista->item(i)->icon().isNull() ? 0 : 1;
    // Three marked items, the same three codes that RegrasForaDaTabela reports for the built-in
    // table.
    EXPECT_EQ(marcados, 3);

    // A broken file is refused with a box naming it; the table in use stays.
    const QString quebrado = QDir(pasta.path()).filePath(QStringLiteral("quebrado.json"));
    // The JSON text stops right after the opening of the list, so it cannot be parsed.
    Gravar(quebrado, "{\"Nomenclaturas\": [");
    // Queues the path that the platform's open-file dialog will return for the next menu click.
    plataforma->arquivosEscolhidos.push_back(quebrado);
    janela->Rotinas().mnu_TabelaNCM_Click();
    // Exactly one message box, the refusal naming the file and the reason.
    ASSERT_EQ(plataforma->caixas.size(), 1u);
    EXPECT_TRUE(plataforma->caixas[0].texto.contains(QDir::toNativeSeparators(quebrado)));
    EXPECT_TRUE(plataforma->caixas[0].texto.contains(QStringLiteral("o JSON está corrompido")));
    EXPECT_EQ(rotulo->text(), QStringLiteral("Tabela NCM embutida (2023)"));

    // The government's file: shown, the items decorated again, remembered for the next window.
    const QString json = QDir(pasta.path()).filePath(QStringLiteral("TabelaNCM.json"));
    Gravar(json, JsonOficial());
    // The clock is set to kHojeTabela, so the file is read with the same codes in force as in the
    // tests above.
    plataforma->agora = QDateTime(kHojeTabela, QTime(9, 0));
    plataforma->arquivosEscolhidos.push_back(json);
    janela->Rotinas().mnu_TabelaNCM_Click();
    // Still one box, because a successful load shows no new message.
    EXPECT_EQ(plataforma->caixas.size(), 1u);
    EXPECT_EQ(rotulo->text(), QStringLiteral("Tabela NCM: vigente em 02/12/2026"));
    // 22051100 is in the file, so its warning icon goes away and its short description is filled
    // in.
    EXPECT_TRUE(vermute->icon().isNull());
    EXPECT_EQ(vermute->data(kPapelDescricaoCurta).toString(), QStringLiteral("Vermute tinto"));
    // 04032000 is neither in the file nor in the built-in table's list of in-file codes, so it
    // stays marked.
    EXPECT_FALSE(item(QStringLiteral("04032000"))->icon().isNull()) << "não está no arquivo";

    // Closes the window and releases the database before reopening, so the label can only come
    // from the remembered choice.
    janela->hide();
    janela.reset();
    LiberarBaseDados();
    Abrir();
    EXPECT_EQ(Controle<QLabel>("lblTabelaNCM")->text(), QStringLiteral("Tabela NCM: vigente em 02/12/2026"));
}

// Drives verification and correction through the menu handlers. File choices and answers are
// queued on the platform beforehand.
TEST_F(JanelaNCM, VerificarECorrigirPeloMenu) {
    DadosBanco dados;
    dados.produtos = {
        {QStringLiteral("A1"), QStringLiteral("2201.10.00"), 6, QStringLiteral("AGUA MINERAL")},
        {QStringLiteral("A2"), QStringLiteral("22011000"), 6, QStringLiteral("AGUA")},
    };
    Criar(dados);
    Abrir();
    MostrarEAtivar();
    const QString exportar = QDir(pasta.path()).filePath(QStringLiteral("v.csv"));
    // Queues the save path that the export dialog will return.
    plataforma->arquivosSalvos.push_back(exportar);
    janela->Rotinas().mnu_VerificarNCM_Click();
    ASSERT_EQ(plataforma->caixas.size(), 1u);
    EXPECT_TRUE(plataforma->caixas[0].texto.startsWith(QStringLiteral("Tabela NCM embutida (2023)")));
    EXPECT_TRUE(plataforma->caixas[0].texto.contains(
        QStringLiteral("Total de produtos com NCM fora da tabela: 1 de 2")));
    EXPECT_TRUE(QFile::exists(exportar));

    // Queues "Yes" for the confirmation that the correction asks before changing anything.
    plataforma->respostas.push_back(Plataforma::RespostaSim);
    janela->Rotinas().mnu_CorrigirNCM_Click();
    // Three boxes so far: the verification report, the yes/no confirmation and the correction's
    // result.
    ASSERT_EQ(plataforma->caixas.size(), 3u);
    EXPECT_TRUE(plataforma->caixas[1].texto.startsWith(QStringLiteral("O NCM de 1 produto(s) será trocado")));
    EXPECT_EQ(plataforma->caixas[1].botoes, Plataforma::Botoes::SimNao);
    EXPECT_TRUE(
        plataforma->caixas[2].texto.contains(QStringLiteral("1 produto(s) teve(tiveram) o NCM corrigido.")));
    // Only A1 had a malformed NCM; its suggestion 22011000 is written to the database.
    EXPECT_EQ(LerProduto(QStringLiteral("A1"), QStringLiteral("NCM")).toString(), QStringLiteral("22011000"));
}

}  // namespace
