// The update of a local file and its undo on registers as shops have them: codes shared by several
// rows, codes that differ only in capitals, an empty code, dates with milliseconds. Every row is
// compared, in the table's order, with all its columns.

#include "ambiente_converte.h"

#include "app/ferramentas/desfazer.h"
#include "app/ferramentas/diario_execucao.h"
#include "app/rotinas_converte.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

namespace {

using namespace TesteConverte;

// Rule 7 (04032000, IOGURTE among its keywords) selects every product here but the last.
std::vector<Produto> ProdutosDesfazer() {
    const QString ncm = QStringLiteral("04032000");
    return {
        {QStringLiteral("X1"), ncm, 6, QStringLiteral("IOGURTE MORANGO")},
        {QStringLiteral("X1"), ncm, 6, QStringLiteral("IOGURTE MORANGO")},  // the same code and text
        {QStringLiteral("X1"), ncm, 6, QStringLiteral("IOGURTE COCO")},
        {QStringLiteral("ab"), ncm, 6, QStringLiteral("IOGURTE AMEIXA")},
        {QStringLiteral("AB"), ncm, 6, QStringLiteral("IOGURTE AMEIXA")},
        {QStringLiteral(""), ncm, 6, QStringLiteral("IOGURTE SEM CODIGO")},
        {QStringLiteral("O'K"), ncm, 6, QStringLiteral("IOGURTE GREGO")},
        {QStringLiteral("Z9"), ncm, 1, QStringLiteral("IOGURTE PIS 1")},
    };
}

class DesfazerLocal : public AmbienteConverte {
protected:
    void Iniciar(const std::vector<Produto>& produtos = ProdutosDesfazer()) {
        DadosBanco dados;
        dados.produtos = produtos;
        Criar(dados);
        rotinas.Form_Load();
        rotinas.Form_Activate();
        // Values of their own in every row before the run, different from row to row (rows of one
        // code included), some dates with milliseconds: the undo must put each row's own back.
        auto registros =
            BaseDados().BancoDados->OpenRecordset(QStringLiteral("TABELA_PRO"), Motor::dbOpenTable);
        int linha = 0;
        for (; !registros->Eof(); registros->MoveNext(), ++linha) {
            registros->Edit();
            registros->Campo(QStringLiteral("Base_PIS"))->setValue(10.0 + linha);
            registros->Campo(QStringLiteral("Aliquota_PIS"))
                ->setValue(linha % 2 ? QVariant() : QVariant(0.123456789 * linha));
            registros->Campo(QStringLiteral("Aliquota_Cofins"))->setValue(1.0 / (linha + 3));
            registros->Campo(QStringLiteral("DATA_ATUALIZADO"))
                ->setValue(QDateTime(QDate(2023, 1, 1 + linha), QTime(10, 20, 30, 7 * linha + 1)));
            registros->Campo(QStringLiteral("DATA_KVT"))
                ->setValue(linha % 3 ? QVariant(QDateTime(QDate(2022, 12, 31), QTime(0, 0))) : QVariant());
            registros->Update();
        }
        registros->Close();
    }

    // Every row with every column, in the table's order; dates to the millisecond.
    std::vector<QStringList> Tabela() {
        auto registros = BaseDados().BancoDados->OpenRecordset(QStringLiteral("SELECT * FROM TABELA_PRO"),
                                                               Motor::dbOpenSnapshot);
        std::vector<QStringList> linhas;
        for (; !registros->Eof(); registros->MoveNext()) {
            QStringList linha;
            for (int campo = 0; campo < registros->Fields().Count(); ++campo) {
                const QVariant valor = registros->Campo(campo)->Value();
                if (valor.isNull())
                    linha << QStringLiteral("<null>");
                else if (valor.typeId() == QMetaType::QDateTime)
                    linha << valor.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
                else if (valor.typeId() == QMetaType::Double)
                    linha << QString::number(valor.toDouble(), 'g', 17);
                else
                    linha << valor.toString();
            }
            linhas.push_back(linha);
        }
        registros->Close();
        return linhas;
    }

    QString Atualizar() {
        plataforma->respostas = {Plataforma::RespostaSim};
        rotinas.cmdAtualizar_Click();
        EXPECT_EQ(rotinas.UltimaExecucao(), RotinasConverte::Execucao::Concluida);
        return rotinas.CaminhoDiario();
    }

    QString Desfazer(const QString& diario, const QTime& hora) {
        plataforma->agora = QDateTime(kHoje, hora);
        plataforma->respostas = {Plataforma::RespostaSim};
        rotinas.pDesfazer(diario);
        return plataforma->caixas.back().texto;
    }

    void Executar(const QString& sql) { BaseDados().BancoDados->Execute(sql, Motor::dbFailOnError); }

    RotinasConverte rotinas;
};

TEST_F(DesfazerLocal, CadaLinhaVoltaAosSeusValoresEUmSegundoDesfazerNaoAcusaNada) {
    Iniciar();
    const std::vector<QStringList> original = Tabela();
    const QString diario = Atualizar();
    const std::vector<QStringList> atualizado = Tabela();
    ASSERT_EQ(atualizado.size(), original.size());
    // Every selected row changed (the empty code too); the PIS 1 product did not.
    for (size_t linha = 0; linha + 1 < original.size(); ++linha)
        EXPECT_NE(atualizado[linha], original[linha]);
    EXPECT_EQ(atualizado.back(), original.back());
    // A line per row, each with the row's number, the empty code kept.
    const std::vector<LinhaDiario> lidas = LerDiario(diario);
    ASSERT_EQ(lidas.size(), 7u);
    std::set<qint64> registros;
    for (const LinhaDiario& linha : lidas) registros.insert(linha.registro);
    EXPECT_EQ(registros.size(), 7u);
    EXPECT_EQ(registros.count(0), 0u);
    EXPECT_EQ(lidas[5].codigo, QString());
    EXPECT_EQ(lidas[0].antes[4].toDateTime().time(), QTime(10, 20, 30, 1));

    const QString final = Desfazer(diario, QTime(16, 0));
    EXPECT_EQ(rotinas.UltimaExecucao(), RotinasConverte::Execucao::Concluida);
    EXPECT_EQ(Tabela(), original);
    EXPECT_TRUE(final.startsWith(QStringLiteral(
        "Operação finalizada.\r\n\r\n7 produto(s) voltou(voltaram) aos valores anteriores.\r\n\r\n"
        "Diário: ")))
        << final.toStdString();

    // The same journal again: nothing to undo, nothing reported as changed since.
    const QString segundo = Desfazer(diario, QTime(16, 5));
    EXPECT_EQ(Tabela(), original);
    EXPECT_TRUE(segundo.startsWith(QStringLiteral(
        "Operação finalizada.\r\n\r\nNenhum produto voltou aos valores anteriores.\r\n\r\nDiário: ")))
        << segundo.toStdString();

    // The undo's own journal undone gives the updated table back, row for row.
    const QString diarioDesfazer = rotinas.CaminhoDiario();
    ASSERT_NE(diarioDesfazer, diario);
    std::vector<LinhaDiario> doDesfazer;
    for (const QString& nome :
         QDir(QFileInfo(diario).path()).entryList({QStringLiteral("desfazer_*16-00-00.csv")}))
        doDesfazer = LerDiario(QDir(QFileInfo(diario).path()).filePath(nome));
    ASSERT_EQ(doDesfazer.size(), 7u);
    Desfazer(QDir(QFileInfo(diario).path()).filePath(QStringLiteral("desfazer_2024-05-17_16-00-00.csv")),
             QTime(16, 10));
    EXPECT_EQ(Tabela(), atualizado);
}

// A row changed since is left alone and listed; a row the journal cannot name without doubt (its
// number now holds another product; in a journal without row numbers, a code on several rows) is
// left alone and named; the others go back.
TEST_F(DesfazerLocal, LinhasAlteradasOuSemIdentidadeCertaFicamComoEstaoENomeadas) {
    Iniciar();
    const std::vector<QStringList> original = Tabela();
    const QString diario = Atualizar();
    Executar(QStringLiteral("UPDATE TABELA_PRO SET Aliquota_Cofins = 1.65 WHERE CODIGO = 'O''K'"));
    Executar(
        QStringLiteral("UPDATE TABELA_PRO SET DESCRICAO = 'IOGURTE KIWI' WHERE DESCRICAO = 'IOGURTE COCO'"));
    const std::vector<QStringList> antes = Tabela();

    const QString final = Desfazer(diario, QTime(16, 0));
    const std::vector<QStringList> depois = Tabela();
    for (size_t linha = 0; linha < original.size(); ++linha) {
        if (linha == 2 || linha == 6)
            EXPECT_EQ(depois[linha], antes[linha]) << linha;
        else
            EXPECT_EQ(depois[linha], original[linha]) << linha;
    }
    EXPECT_NE(final.indexOf(QStringLiteral("5 produto(s) voltou(voltaram) aos valores anteriores.")), -1)
        << final.toStdString();
    EXPECT_NE(final.indexOf(QStringLiteral(
                  "1 produto(s) alterado(s) depois da atualização não foi(foram) mexido(s): O'K.")),
              -1)
        << final.toStdString();
    EXPECT_NE(final.indexOf(
                  QStringLiteral("1 produto(s) do diário não pôde(puderam) ser identificado(s) com certeza "
                                 "no cadastro e não foi(foram) mexido(s): X1.")),
              -1)
        << final.toStdString();
}

TEST_F(DesfazerLocal, DiarioSemNumeroDeRegistroIdentificaSoCodigosDeUmaLinha) {
    Iniciar();
    const std::vector<QStringList> original = Tabela();
    const QString diario = Atualizar();
    const std::vector<QStringList> atualizado = Tabela();
    // The journal as it was written before the row's number was kept: the last column gone.
    QFile arquivo(diario);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    QList<QByteArray> linhas = arquivo.readAll().split('\n');
    arquivo.close();
    QByteArray antigo;
    for (QByteArray linha : linhas) {
        if (linha.isEmpty()) continue;
        linha.chop(1);  // \r
        antigo += linha.left(linha.lastIndexOf(';')) + "\r\n";
    }
    const QString caminhoAntigo = QDir(pasta.path()).filePath(QStringLiteral("antigo.csv"));
    QFile saida(caminhoAntigo);
    ASSERT_TRUE(saida.open(QIODevice::WriteOnly));
    saida.write(antigo);
    saida.close();

    const QString final = Desfazer(caminhoAntigo, QTime(16, 0));
    const std::vector<QStringList> depois = Tabela();
    // X1 (three rows) stays updated; "ab", "AB", the empty code and O'K each have one row.
    for (size_t linha = 0; linha < original.size(); ++linha)
        EXPECT_EQ(depois[linha], linha < 3 ? atualizado[linha] : original[linha]) << linha;
    EXPECT_NE(final.indexOf(QStringLiteral("4 produto(s) voltou(voltaram)")), -1) << final.toStdString();
    EXPECT_NE(final.indexOf(QStringLiteral("mexido(s): X1.")), -1) << final.toStdString();
}

// A row that holds what the run wrote, but stored in another form (a date a fraction of a
// millisecond later, the same to the millisecond), goes back too and is in the undo's journal; a
// code and a description with the separator and quotes come through the undo's journal, which
// undone gives the updated table back.
TEST_F(DesfazerLocal, LinhaGuardadaEmOutraFormaVoltaEODiarioDoDesfazerSeDesfaz) {
    std::vector<Produto> produtos = ProdutosDesfazer();
    produtos.push_back(
        {QStringLiteral("Q;1"), QStringLiteral("04032000"), 6, QStringLiteral("IOGURTE \"LIGHT\"; 170G")});
    Iniciar(produtos);
    const std::vector<QStringList> original = Tabela();
    const QString diario = Atualizar();
    const std::vector<QStringList> atualizado = Tabela();
    Executar(QStringLiteral("UPDATE TABELA_PRO SET DATA_WEB = DATA_WEB + 0.0000000001 WHERE CODIGO = 'ab'"));

    const QString final = Desfazer(diario, QTime(16, 0));
    EXPECT_EQ(Tabela(), original);
    EXPECT_TRUE(final.startsWith(
        QStringLiteral("Operação finalizada.\r\n\r\n8 produto(s) voltou(voltaram) aos valores anteriores.")))
        << final.toStdString();
    const std::vector<LinhaDiario> proprias = LerDiario(rotinas.CaminhoDiario());
    ASSERT_EQ(proprias.size(), 8u);
    EXPECT_EQ(std::count_if(proprias.begin(), proprias.end(),
                            [](const LinhaDiario& linha) { return linha.codigo == QStringLiteral("ab"); }),
              1);
    const auto aspas = std::find_if(proprias.begin(), proprias.end(), [](const LinhaDiario& linha) {
        return linha.codigo == QStringLiteral("Q;1");
    });
    ASSERT_NE(aspas, proprias.end());
    EXPECT_EQ(aspas->descricao, QStringLiteral("IOGURTE \"LIGHT\"; 170G"));
    EXPECT_EQ(aspas->operacao, kOperacaoDesfazer);
    // Made from the journal's text, the undo's lines are the very ones its values give written
    // field by field.
    const QString caminhoProprio = rotinas.CaminhoDiario();
    {
        const std::vector<LinhaDiario> lidas = LerDiario(diario);
        const QString origem = QFileInfo(diario).fileName();
        const QDateTime agora(kHoje, QTime(16, 0));
        std::vector<VistaLinhaDiario> vistas;
        for (const LinhaDiario& linha : lidas)
            vistas.push_back({agora, kOperacaoDesfazer, origem, linha.codigo, linha.ncm, linha.descricao,
                              linha.registro, linha.depois, linha.antes});
        QTemporaryDir outra;
        auto formatado = DiarioExecucao::Criar(outra.path(), kOperacaoDesfazer, agora);
        formatado->Registrar(vistas);
        QFile a(caminhoProprio), b(formatado->Caminho());
        ASSERT_TRUE(a.open(QIODevice::ReadOnly));
        ASSERT_TRUE(b.open(QIODevice::ReadOnly));
        EXPECT_EQ(a.readAll(), b.readAll());
    }

    Desfazer(caminhoProprio, QTime(16, 10));
    EXPECT_EQ(Tabela(), atualizado);
}

// A stop asked for during the undo or during the update leaves the table as it was: each is one
// transaction.
TEST_F(DesfazerLocal, ParadaNoMeioNaoMudaNada) {
    Iniciar();
    const std::vector<QStringList> original = Tabela();
    // Stopped once the products are being written.
    rotinas.aoEntreComandos = [&] {
        if (rotinas.Controles().label2.startsWith(QStringLiteral("Gravando"))) rotinas.bInterromper = true;
    };
    plataforma->respostas = {Plataforma::RespostaSim};
    rotinas.cmdAtualizar_Click();
    EXPECT_EQ(rotinas.UltimaExecucao(), RotinasConverte::Execucao::Parada);
    EXPECT_EQ(Tabela(), original);
    EXPECT_TRUE(plataforma->caixas.back().texto.contains(QStringLiteral("Nenhum produto foi alterado.")))
        << plataforma->caixas.back().texto.toStdString();

    rotinas.aoEntreComandos = nullptr;
    const QString diario = Atualizar();
    const std::vector<QStringList> atualizado = Tabela();
    ASSERT_NE(atualizado, original);
    auto linhas = LerDiario(diario);
    auto pasta =
        DiarioExecucao::Criar(QFileInfo(diario).path(), kOperacaoDesfazer, QDateTime(kHoje, QTime(17, 0)));
    const ResultadoDesfazer resultado =
        DesfazerDiario(BaseDados(), linhas, *pasta, QStringLiteral("x"), QDateTime(kHoje, QTime(17, 0)),
                       [](qint64, qint64) { return true; });
    EXPECT_TRUE(resultado.interrompido);
    EXPECT_EQ(resultado.restaurados, 0);
    EXPECT_EQ(Tabela(), atualizado);
}

// More rows than the undo changes between two reports of progress: every row comes back across
// the groups' boundary, and a stop after the first group leaves the table as the update left it.
TEST_F(DesfazerLocal, MuitasLinhasVoltamPorGruposEParadaEntreGruposNaoMudaNada) {
    Iniciar();
    // 8 rows doubled ten times: 8,192 rows (7,168 selected), codes shared by many rows, values of
    // their own in every row.
    for (int vez = 0; vez < 10; ++vez)
        Executar(
            QStringLiteral("INSERT INTO TABELA_PRO (CODIGO, DESCRICAO, NCM, SITUACAO_TRIBUTARIA_PIS) "
                           "SELECT CODIGO, DESCRICAO, NCM, SITUACAO_TRIBUTARIA_PIS FROM TABELA_PRO"));
    Executar(
        QStringLiteral("UPDATE TABELA_PRO SET Base_PIS = _rowid_ / 8, DATA_WEB = 40000 + _rowid_ / 1000"));
    const std::vector<QStringList> original = Tabela();
    ASSERT_EQ(original.size(), 8192u);
    const QString diario = Atualizar();
    const std::vector<QStringList> atualizado = Tabela();
    const std::vector<LinhaDiario> linhas = LerDiario(diario);
    ASSERT_EQ(linhas.size(), 7168u);

    auto proprio =
        DiarioExecucao::Criar(QFileInfo(diario).path(), kOperacaoDesfazer, QDateTime(kHoje, QTime(17, 0)));
    qint64 avisado = 0;
    const ResultadoDesfazer parado =
        DesfazerDiario(BaseDados(), linhas, *proprio, QStringLiteral("x"), QDateTime(kHoje, QTime(17, 0)),
                       [&](qint64 feitos, qint64) {
                           avisado = std::max(avisado, feitos);
                           return feitos > 0;
                       });
    EXPECT_TRUE(parado.interrompido);
    EXPECT_GT(avisado, 0);
    EXPECT_LT(avisado, 7168);
    EXPECT_EQ(Tabela(), atualizado);

    const QString final = Desfazer(diario, QTime(17, 30));
    EXPECT_EQ(Tabela(), original);
    EXPECT_NE(final.indexOf(QStringLiteral("7168 produto(s) voltou(voltaram) aos valores anteriores.")), -1)
        << final.toStdString();
}

}  // namespace
