// Review, journal, undo and rules file, through the window's routines on real database files: the
// export lists exactly what the update then changes, the journal covers every changed product,
// the undo puts back what it should and skips what changed since, and a rules file is checked
// whole before it is used.

#include "ambiente_converte.h"
#include "leitor_xlsx.h"

#include "app/execucao_regra.h"
#include "app/ferramentas/diario_execucao.h"
#include "app/ferramentas/exportacao_csv.h"
#include "app/ferramentas/regras_arquivo.h"
#include "app/rotinas_converte.h"

#include <QFile>
#include <QRegularExpression>

#include <map>
#include <set>

namespace {

using namespace TesteConverte;

// The products the tests work on; some rules select them, some not (see test_rotinas.cpp).
std::vector<Produto> Produtos() {
    return {
        {QStringLiteral("A1"), QStringLiteral("04032000"), 6, QStringLiteral("IOGURTE NATURAL 170G")},  // 7
        {QStringLiteral("A2"), QStringLiteral("04032000"), 6, QStringLiteral("QUEIJO MINAS")},  // no keyword
        {QStringLiteral("A4"), QStringLiteral("0403200010"), 6, QStringLiteral("iogurte grego")},  // 7
        {QStringLiteral("B1"), QStringLiteral("07102900"), 6,
         QStringLiteral("COGUMELO E GRAO DE BICO CONG")},                                          // 20, 21
        {QStringLiteral("B2"), QStringLiteral("07102900"), 6, QStringLiteral("COGUMELO PARIS")},   // 20
        {QStringLiteral("C1"), QStringLiteral("07131090"), 6, QStringLiteral("FEIJAO FRADINHO")},  // 37: ";"
        {QStringLiteral("C2"), QStringLiteral("07131090"), 6, QVariant()},  // null description
        {QStringLiteral("D1"), QStringLiteral("04079000"), 6, QVariant()},  // 12: no keywords
        {QStringLiteral("12'3"), QStringLiteral("22030000"), 6, QStringLiteral("CERVEJA; PILSEN")},  // 112
        {QStringLiteral("3"), QStringLiteral("22030000"), 1, QStringLiteral("CERVEJA PILSEN")},      // PIS 1
        {QStringLiteral("E1"), QStringLiteral("99999999"), 6, QStringLiteral("IOGURTE")},  // no rule
    };
}

// (rule code, product code) of every product each marked built-in rule selects, worked out from the
// rules' meaning.
std::multiset<std::pair<QString, QString>> Esperados(const std::vector<Produto>& produtos,
                                                     const std::set<int>& itens) {
    std::multiset<std::pair<QString, QString>> pares;
    for (int item : itens) {
        const RegraNCM& regra = RegrasNCM()[static_cast<size_t>(item)];
        for (const Produto& produto : produtos)
            if (RegraSeleciona(QString::fromUtf8(regra.codigo), QString::fromUtf8(regra.palavrasChave),
                               produto))
                pares.insert({QString::fromUtf8(regra.codigo), produto.codigo});
    }
    return pares;
}

// The fields of a CSV line: ";" between fields, a field between double quotes may hold ";" and
// doubled quotes.
QStringList Campos(const QString& linha) {
    QStringList campos(1);
    bool aspas = false;
    for (qsizetype i = 0; i < linha.size(); ++i) {
        const QChar c = linha[i];
        if (c == QLatin1Char('"') && aspas && i + 1 < linha.size() && linha[i + 1] == QLatin1Char('"'))
            campos.last() += linha[++i];
        else if (c == QLatin1Char('"'))
            aspas = !aspas;
        else if (c == QLatin1Char(';') && !aspas)
            campos << QString();
        else
            campos.last() += c;
    }
    return campos;
}

// A CSV file as its lines of fields, after checking the byte-order mark and the CRLF line ends.
std::vector<QStringList> LerCSV(const QString& caminho) {
    QFile arquivo(caminho);
    EXPECT_TRUE(arquivo.open(QIODevice::ReadOnly)) << caminho.toStdString();
    QByteArray bytes = arquivo.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    bytes.remove(0, 3);
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    std::vector<QStringList> linhas;
    for (const QString& linha : QString::fromUtf8(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        linhas.push_back(Campos(linha));
    return linhas;
}

// Every product's seven written values, by code, read straight from the file.
using Estado = std::map<QString, QStringList>;

class Ferramentas : public AmbienteConverte {
protected:
    void Iniciar(const std::vector<Produto>& produtos = Produtos()) {
        DadosBanco dados;
        dados.produtos = produtos;
        Criar(dados);
        rotinas.Form_Load();
        rotinas.Form_Activate();
    }

    std::set<int> Marcados() const {
        std::set<int> marcados;
        for (int item = 0; item < rotinas.lstTabelas.Quantidade(); ++item)
            if (rotinas.lstTabelas.Marcado(item)) marcados.insert(item);
        return marcados;
    }

    Estado LerEstado() {
        auto registros = BaseDados().BancoDados->OpenRecordset(
            QStringLiteral(
                "SELECT CODIGO, Base_PIS, Aliquota_PIS, Base_Cofins, Aliquota_Cofins, DATA_ATUALIZADO, "
                "DATA_KVT, DATA_WEB FROM TABELA_PRO"),
            Motor::dbOpenSnapshot);
        Estado estado;
        for (; !registros->Eof(); registros->MoveNext()) {
            QStringList valores;
            for (int campo = 1; campo <= 7; ++campo) valores << registros->Campo(campo)->Value().toString();
            estado[registros->Campo(0)->Value().toString()] = valores;
        }
        registros->Close();
        return estado;
    }

    void Executar(const QString& sql) { BaseDados().BancoDados->Execute(sql, Motor::dbFailOnError); }

    QString Arquivo(const QString& nome) const { return QDir(pasta.path()).filePath(nome); }

    void Gravar(const QString& caminho, const QByteArray& conteudo) {
        QFile arquivo(caminho);
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write(conteudo);
    }

    RotinasConverte rotinas;
};

TEST_F(Ferramentas, ExportacaoListaOQueAAtualizacaoMudaEODiarioCobreTudo) {
    Iniciar();
    // The export is offered only after a count.
    EXPECT_FALSE(rotinas.ExportacaoHabilitada());
    rotinas.cmdConsultar_Click();
    ASSERT_TRUE(rotinas.ExportacaoHabilitada());
    const std::set<int> marcados = Marcados();
    const auto esperados = Esperados(Produtos(), marcados);

    const QString exportado = Arquivo(QStringLiteral("revisao.csv"));
    EXPECT_EQ(rotinas.pExportar(exportado), static_cast<qint32>(esperados.size()));
    EXPECT_EQ(plataforma->caixas.back().texto,
              QStringLiteral("%1 produto(s) exportado(s) para %2.").arg(esperados.size()).arg(exportado));
    const std::vector<QStringList> linhas = LerCSV(exportado);
    ASSERT_EQ(linhas.size(), esperados.size() + 1);
    EXPECT_EQ(linhas[0].join(QLatin1Char(';')),
              QStringLiteral("NCM da regra;Palavras-chave;Código;Descrição;NCM;Base PIS;Alíquota PIS;Base "
                             "Cofins;Alíquota Cofins;Nova Base PIS;Nova Alíquota PIS;Nova Base Cofins;Nova "
                             "Alíquota Cofins;Nova data"));
    std::multiset<std::pair<QString, QString>> listados;
    for (size_t i = 1; i < linhas.size(); ++i) {
        const QStringList& linha = linhas[i];
        ASSERT_EQ(linha.size(), 14) << linha.join(QLatin1Char('|')).toStdString();
        listados.insert({linha[0], linha[2]});
        EXPECT_EQ(linha.mid(5),
                  (QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                               QStringLiteral("0"), QStringLiteral("100"), QStringLiteral("0,165"),
                               QStringLiteral("100"), QStringLiteral("0,76"), QStringLiteral("17/05/2024")}));
    }
    EXPECT_EQ(listados, esperados);

    // The update changes exactly the exported products, and its journal has a line for each, with
    // the values before and after.
    plataforma->respostas = {Plataforma::RespostaSim};
    rotinas.cmdAtualizar_Click();
    ASSERT_EQ(rotinas.UltimaExecucao(), RotinasConverte::Execucao::Concluida);
    ASSERT_EQ(Marcados(), marcados);
    const QString diario = rotinas.CaminhoDiario();
    EXPECT_EQ(QFileInfo(diario).absolutePath(), QDir(pasta.path()).filePath(QStringLiteral("Diarios")));
    EXPECT_EQ(QFileInfo(diario).fileName(), QStringLiteral("atualizar_2024-05-17_15-42-10.csv"));
    EXPECT_TRUE(plataforma->caixas.back().texto.endsWith(QStringLiteral("\r\n\r\nDiário: ") + diario));
    std::set<QString> alterados;
    for (const auto& [codigo, valores] : LerEstado())
        if (valores[0] == QLatin1String("100")) alterados.insert(codigo);
    std::set<QString> codigosExportados;
    for (const auto& par : esperados) codigosExportados.insert(par.second);
    EXPECT_EQ(alterados, codigosExportados);

    const std::vector<LinhaDiario> lidas = LerDiario(diario);
    std::multiset<std::pair<QString, QString>> noDiario;
    for (const LinhaDiario& linha : lidas) {
        noDiario.insert({CodigoDoItem(linha.regra), linha.codigo});
        EXPECT_EQ(linha.operacao, QStringLiteral("atualizar"));
        EXPECT_EQ(linha.quando, QDateTime(kHoje, QTime(15, 42, 10)));
        EXPECT_DOUBLE_EQ(linha.depois[1].toDouble(), 0.165);
        EXPECT_EQ(linha.depois[6].toDateTime(), QDateTime(kHoje, QTime(0, 0)));
    }
    EXPECT_EQ(noDiario, esperados);
    // B1 is changed by rules 20 and 21: its second line starts from the values of the first.
    std::vector<const LinhaDiario*> b1;
    for (const LinhaDiario& linha : lidas)
        if (linha.codigo == QLatin1String("B1")) b1.push_back(&linha);
    ASSERT_EQ(b1.size(), 2u);
    EXPECT_DOUBLE_EQ(b1[0]->antes[0].toDouble(), 0.0);
    EXPECT_TRUE(b1[0]->antes[4].isNull());
    EXPECT_DOUBLE_EQ(b1[1]->antes[0].toDouble(), 100.0);
}

// The spreadsheet, read back from its XML as a spreadsheet program reads it: codes, NCMs and
// descriptions are text cells (leading zeros, a 13-digit EAN, a text that looks like a formula all
// kept as typed), bases and rates numbers, the new date a date; no cell holds a formula; the header
// row is frozen and filtered.
TEST_F(Ferramentas, PlanilhaTemTextoNumerosEDatasComoSaoSemFormulas) {
    const std::vector<Produto> produtos = {
        {QStringLiteral("00123"), QStringLiteral("04032000"), 6, QStringLiteral("IOGURTE NATURAL")},
        {QStringLiteral("7891234567890"), QStringLiteral("04032000"), 6,
         QStringLiteral("=HIPERLINK(\"http://x\";\"IOGURTE\")")},
        {QStringLiteral("0042"), QStringLiteral("0403200010"), 6, QStringLiteral("-PROMO IOGURTE")},
        {QStringLiteral("B'1"), QStringLiteral("04032000"), 6, QStringLiteral("+IOG @SUM(1)")},
        {QStringLiteral("E1"), QStringLiteral("04032000"), 6, QStringLiteral("QUEIJO")},  // not selected
    };
    Iniciar(produtos);
    Executar(
        QStringLiteral("UPDATE TABELA_PRO SET Base_PIS = 12.5, Aliquota_PIS = 0.123456789, "
                       "Aliquota_Cofins = NULL WHERE CODIGO = '00123'"));
    rotinas.mnu_Desmarcar_Todos_Click();
    rotinas.lstTabelas.Marcar(6, true);  // 04032000 | IOG;IOGURTE;...
    rotinas.cmdConsultar_Click();

    const QString arquivo = Arquivo(QStringLiteral("revisao.xlsx"));
    ASSERT_EQ(rotinas.pExportar(arquivo), 4);
    EXPECT_EQ(plataforma->caixas.back().texto,
              QStringLiteral("4 produto(s) exportado(s) para %1.").arg(arquivo));
    const PlanilhaXlsx planilha = LerXlsx(arquivo);
    // Written aside and renamed into place: no temporary file is left beside it.
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("revisao")),
              QStringList{QStringLiteral("revisao.xlsx")});
    // A new file like any other of the user's, readable by whoever may read the CSV file.
    QFile csv(Arquivo(QStringLiteral("referencia.csv")));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.close();
    EXPECT_EQ(QFileInfo(arquivo).permissions(), QFileInfo(csv.fileName()).permissions());
    EXPECT_EQ(planilha.linhaCongelada, 1);
    EXPECT_EQ(planilha.filtro, QStringLiteral("A1:N5"));

    const QString colunas = QStringLiteral("ABCDEFGHIJKLMN");
    auto celula = [&](int coluna, int linha) {
        return planilha.celulas.value(colunas[coluna] + QString::number(linha));
    };
    auto ehTexto = [](const CelulaXlsx& c) {
        return (c.tipo == QLatin1String("s") || c.tipo == QLatin1String("inlineStr")) && !c.formula;
    };
    const QStringList titulos = TitulosExportacao();
    for (int coluna = 0; coluna < 14; ++coluna) {
        EXPECT_TRUE(ehTexto(celula(coluna, 1))) << coluna;
        EXPECT_EQ(celula(coluna, 1).valor, titulos[coluna]);
    }
    for (const CelulaXlsx& c : planilha.celulas) EXPECT_FALSE(c.formula) << c.valor.toStdString();

    const QString dia = QString::number(QDate(1899, 12, 30).daysTo(kHoje));
    std::map<QString, QStringList> linhas;  // by code, every cell as read
    for (int linha = 2; linha <= 5; ++linha) {
        SCOPED_TRACE(linha);
        QStringList valores;
        for (int coluna = 0; coluna < 14; ++coluna) {
            const CelulaXlsx c = celula(coluna, linha);
            if (coluna < 5 && !(coluna == 1 && c.valor.isEmpty())) {
                EXPECT_TRUE(ehTexto(c)) << coluna;
                EXPECT_EQ(c.formato, QStringLiteral("@")) << coluna;
            } else if (coluna < 13 && !c.valor.isEmpty()) {
                EXPECT_TRUE(c.tipo.isEmpty() || c.tipo == QLatin1String("n")) << coluna;
            } else if (coluna == 13) {
                EXPECT_TRUE(c.tipo.isEmpty() || c.tipo == QLatin1String("n"));
                EXPECT_EQ(c.formato, QStringLiteral("dd/mm/yyyy"));
            }
            valores << c.valor;
        }
        linhas[valores[2]] = valores;
    }
    const QString palavras = QStringLiteral("IOG;IOGURTE;BEB LACT;DANONINHO;GREGO;CHAMYTO");
    auto esperada = [&](const char* codigo, const QString& descricao, const char* ncm, const char* basePIS,
                        const char* aliquotaPIS, const char* aliquotaCofins) {
        return QStringList{QStringLiteral("04032000"),
                           palavras,
                           QString::fromUtf8(codigo),
                           descricao,
                           QString::fromUtf8(ncm),
                           QString::fromUtf8(basePIS),
                           QString::fromUtf8(aliquotaPIS),
                           QStringLiteral("0"),
                           QString::fromUtf8(aliquotaCofins),
                           QStringLiteral("100"),
                           QStringLiteral("0.165"),
                           QStringLiteral("100"),
                           QStringLiteral("0.76"),
                           dia};
    };
    const std::map<QString, QStringList> esperadas = {
        {QStringLiteral("00123"),
         esperada("00123", QStringLiteral("IOGURTE NATURAL"), "04032000", "12.5", "0.123456789", "")},
        {QStringLiteral("7891234567890"),
         esperada("7891234567890", produtos[1].descricao.toString(), "04032000", "0", "0", "0")},
        {QStringLiteral("0042"),
         esperada("0042", QStringLiteral("-PROMO IOGURTE"), "0403200010", "0", "0", "0")},
        {QStringLiteral("B'1"), esperada("B'1", QStringLiteral("+IOG @SUM(1)"), "04032000", "0", "0", "0")},
    };
    auto texto = [](const std::map<QString, QStringList>& mapa) {
        QString junto;
        for (const auto& [codigo, valores] : mapa)
            junto += valores.join(QLatin1Char('|')) + QLatin1Char('\n');
        return junto.toStdString();
    };
    EXPECT_EQ(texto(linhas), texto(esperadas));

    // A folder that does not exist is told in the user's words.
    EXPECT_EQ(rotinas.pExportar(Arquivo(QStringLiteral("nao/existe.xlsx"))), -1);
    EXPECT_TRUE(plataforma->caixas.back().texto.contains(QStringLiteral("pasta não encontrada")))
        << plataforma->caixas.back().texto.toStdString();
    EXPECT_EQ(rotinas.pExportar(Arquivo(QStringLiteral("nao/existe.csv"))), -1);
    EXPECT_TRUE(plataforma->caixas.back().texto.contains(QStringLiteral("pasta não encontrada")))
        << plataforma->caixas.back().texto.toStdString();
}

// A product table the engine cannot watch (a server's) has its journal read before the first
// UPDATE: the same products, and a product of two rules starts its second line from what the
// first wrote.
TEST_F(Ferramentas, DiarioLidoAntesDasAtualizacoesCobreOsMesmosProdutos) {
    Iniciar();
    Camada_BaseDados& base = BaseDados();
    const std::set<int> marcados = Marcados();
    std::vector<RegraExecucao> regras;
    for (int item : marcados) {
        const QString texto = rotinas.lstTabelas.Texto(item);
        regras.push_back(RegraDeExecucao(base, CodigoDoItem(texto), PalavrasChaveDoItem(texto), texto));
    }
    const ValoresAtualizacao valores{AliquotaPIS(rotinas.bHabilita9141),
                                     AliquotaCofins(rotinas.bHabilita9141), kHoje};
    auto diario = DiarioExecucao::Criar(Arquivo(QStringLiteral("Diarios")), kOperacaoAtualizar,
                                        QDateTime(kHoje, QTime(15, 42, 10)));
    const std::vector<RegraRegistrada> registradas = RegistrarRegras(base, regras, valores, *diario);
    ASSERT_EQ(registradas.size(), regras.size());
    qint32 alterados = 0;
    for (size_t regra = 0; regra < regras.size(); ++regra)
        alterados += AtualizarRegra(base, regras[regra].condicao, valores, &registradas[regra]).quantidade;

    const std::vector<LinhaDiario> lidas = LerDiario(diario->Caminho());
    std::multiset<std::pair<QString, QString>> noDiario;
    for (const LinhaDiario& linha : lidas) noDiario.insert({CodigoDoItem(linha.regra), linha.codigo});
    EXPECT_EQ(noDiario, Esperados(Produtos(), marcados));
    EXPECT_EQ(static_cast<size_t>(alterados), lidas.size());
    std::vector<const LinhaDiario*> b1;
    for (const LinhaDiario& linha : lidas)
        if (linha.codigo == QLatin1String("B1")) b1.push_back(&linha);
    ASSERT_EQ(b1.size(), 2u);
    EXPECT_DOUBLE_EQ(b1[0]->antes[0].toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(b1[1]->antes[0].toDouble(), 100.0);
}

// A journal keeps the texts of the values it has written and reuses them: a line must read the same
// as when it is the first line of a journal of its own, for values that compare equal but are
// written apart (0 and -0, a whole number as an integer and as a double, one day at different
// times, to the millisecond or not), values that come back after others, and Nulls.
TEST_F(Ferramentas, DiarioEscreveCadaValorComoSeFosseOPrimeiro) {
    const QDate dia(2023, 3, 9);
    const std::vector<QVariant> numeros = {
        0.0, -0.0, QVariant(qlonglong(1)), 1.0, 0.165, QVariant(), 0.165, -0.0, 1e-300, 0.1 + 0.2};
    const std::vector<QVariant> datas = {
        QDateTime(dia, QTime(0, 0)),          QDateTime(dia, QTime(10, 20, 30)),
        QDateTime(dia, QTime(10, 20, 30, 7)), QVariant(),
        QDateTime(dia, QTime(0, 0)),          QDateTime(dia.addDays(1), QTime(0, 0)),
        QDateTime(dia, QTime(10, 20, 30, 7)), QDateTime(QDate(1899, 12, 30), QTime(0, 0)),
        QDateTime(dia, QTime(10, 20, 30)),    QDateTime(dia, QTime(0, 0))};
    std::vector<LinhaDiario> linhas;
    for (size_t i = 0; i < numeros.size(); ++i) {
        LinhaDiario linha{QDateTime(kHoje, QTime(15, 42, 10)),
                          kOperacaoAtualizar,
                          QStringLiteral("regra"),
                          QStringLiteral("C%1").arg(i),
                          QStringLiteral("04032000"),
                          QStringLiteral("X"),
                          static_cast<qint64>(i + 1),
                          {},
                          {}};
        for (size_t campo = 0; campo < 4; ++campo) {
            linha.antes[campo] = numeros[(i + campo) % numeros.size()];
            linha.depois[campo] = numeros[(i * 3 + campo) % numeros.size()];
        }
        for (size_t campo = 4; campo < 7; ++campo) {
            linha.antes[campo] = datas[(i + campo) % datas.size()];
            linha.depois[campo] = datas[(i * 7 + campo) % datas.size()];
        }
        linhas.push_back(linha);
    }
    const auto ultimaLinha = [](const QString& caminho) {
        QFile arquivo(caminho);
        EXPECT_TRUE(arquivo.open(QIODevice::ReadOnly));
        const QList<QByteArray> linhasArquivo = arquivo.readAll().split('\n');
        return linhasArquivo.size() >= 2 ? linhasArquivo[linhasArquivo.size() - 2] : QByteArray();
    };
    auto juntas = DiarioExecucao::Criar(Arquivo(QStringLiteral("juntas")), kOperacaoAtualizar,
                                        QDateTime(kHoje, QTime(15, 42, 10)));
    juntas->Registrar(linhas);
    QFile arquivo(juntas->Caminho());
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QList<QByteArray> escritas = arquivo.readAll().split('\n');
    ASSERT_EQ(static_cast<size_t>(escritas.size()), linhas.size() + 2);  // header, lines, "" after the last
    for (size_t i = 0; i < linhas.size(); ++i) {
        auto so = DiarioExecucao::Criar(Arquivo(QStringLiteral("so%1").arg(i)), kOperacaoAtualizar,
                                        QDateTime(kHoje, QTime(15, 42, 10)));
        so->Registrar({linhas[i]});
        EXPECT_EQ(escritas[static_cast<qsizetype>(i + 1)], ultimaLinha(so->Caminho())) << "line " << i;
    }
    // And what is read back is what was written.
    const std::vector<LinhaDiario> lidas = LerDiario(juntas->Caminho());
    ASSERT_EQ(lidas.size(), linhas.size());
    for (size_t i = 0; i < linhas.size(); ++i)
        for (size_t campo = 0; campo < 7; ++campo) {
            EXPECT_EQ(lidas[i].antes[campo].isNull(), linhas[i].antes[campo].isNull()) << i << " " << campo;
            EXPECT_EQ(lidas[i].depois[campo].isNull(), linhas[i].depois[campo].isNull()) << i << " " << campo;
            if (campo >= 4 && !linhas[i].antes[campo].isNull()) {
                EXPECT_EQ(lidas[i].antes[campo].toDateTime(), linhas[i].antes[campo].toDateTime()) << i;
            }
            if (campo < 4 && !linhas[i].depois[campo].isNull()) {
                EXPECT_EQ(lidas[i].depois[campo].toDouble(), linhas[i].depois[campo].toDouble()) << i;
            }
        }
}

TEST_F(Ferramentas, DesfazerRestauraPulaOAlteradoDepoisEDesfazerODesfazerVolta) {
    Iniciar();
    // Values of their own before the run, so that putting them back shows.
    Executar(
        QStringLiteral("UPDATE TABELA_PRO SET Base_PIS = 12.5, Aliquota_PIS = 0.123456789, "
                       "DATA_KVT = #03/04/2023 10:20:30# WHERE CODIGO = 'A1'"));
    const Estado original = LerEstado();
    plataforma->respostas = {Plataforma::RespostaSim};
    rotinas.cmdAtualizar_Click();
    const QString diario = rotinas.CaminhoDiario();
    const Estado atualizado = LerEstado();
    ASSERT_NE(atualizado, original);
    // B2 is changed by someone else after the run. D1 holds its values from before the run again, as
    // when the run was killed before its rule: there is nothing to undo for it.
    Executar(QStringLiteral("UPDATE TABELA_PRO SET Aliquota_Cofins = 1.65 WHERE CODIGO = 'B2'"));
    Executar(
        QStringLiteral("UPDATE TABELA_PRO SET Base_PIS = 0, Aliquota_PIS = 0, Base_Cofins = 0, "
                       "Aliquota_Cofins = 0, DATA_ATUALIZADO = NULL, DATA_KVT = NULL, DATA_WEB = NULL "
                       "WHERE CODIGO = 'D1'"));
    ASSERT_EQ(LerEstado()[QStringLiteral("D1")], original.at(QStringLiteral("D1")));

    // Answering No changes nothing.
    plataforma->caixas.clear();
    plataforma->respostas = {Plataforma::RespostaNao};
    rotinas.pDesfazer(diario);
    ASSERT_EQ(plataforma->caixas.size(), 1u);
    EXPECT_EQ(plataforma->caixas[0].botoes, Plataforma::Botoes::SimNao);
    EXPECT_EQ(plataforma->caixas[0].icone, Plataforma::Icone::Pergunta);
    EXPECT_EQ(plataforma->caixas[0].botaoPadrao, 2);
    EXPECT_EQ(rotinas.UltimaExecucao(), RotinasConverte::Execucao::Recusada);

    plataforma->agora = QDateTime(kHoje, QTime(16, 0, 0));
    plataforma->respostas = {Plataforma::RespostaSim};
    rotinas.pDesfazer(diario);
    ASSERT_EQ(rotinas.UltimaExecucao(), RotinasConverte::Execucao::Concluida);
    const QString diarioDesfazer = rotinas.CaminhoDiario();
    EXPECT_EQ(QFileInfo(diarioDesfazer).fileName(), QStringLiteral("desfazer_2024-05-17_16-00-00.csv"));
    Estado esperado = original;
    esperado[QStringLiteral("B2")] = LerEstado()[QStringLiteral("B2")];
    EXPECT_EQ(LerEstado(), esperado);
    EXPECT_EQ(
        plataforma->caixas.back().texto,
        QStringLiteral("Operação finalizada.\r\n\r\n5 produto(s) voltou(voltaram) aos valores anteriores."
                       "\r\n\r\n1 produto(s) alterado(s) depois da atualização não foi(foram) mexido(s): "
                       "B2.\r\n\r\nDiário: ") +
            diarioDesfazer);

    // The undo's journal names what it changed, neither B2 nor D1.
    std::set<QString> noDiarioDesfazer;
    for (const LinhaDiario& linha : LerDiario(diarioDesfazer)) noDiarioDesfazer.insert(linha.codigo);
    EXPECT_EQ(noDiarioDesfazer.count(QStringLiteral("B2")) + noDiarioDesfazer.count(QStringLiteral("D1")),
              0u);
    EXPECT_EQ(noDiarioDesfazer.size(), 5u);

    // Undoing the undo gives the updated state again (B2 still as its last change left it), and
    // leaves D1 alone: the run never changed it.
    plataforma->agora = QDateTime(kHoje, QTime(16, 5, 0));
    plataforma->respostas = {Plataforma::RespostaSim};
    rotinas.pDesfazer(diarioDesfazer);
    ASSERT_EQ(rotinas.UltimaExecucao(), RotinasConverte::Execucao::Concluida);
    esperado = atualizado;
    esperado[QStringLiteral("B2")] = LerEstado()[QStringLiteral("B2")];
    esperado[QStringLiteral("D1")] = original.at(QStringLiteral("D1"));
    EXPECT_EQ(LerEstado(), esperado);

    // A file that is not a journal is refused, with its line, before anything changes.
    Gravar(Arquivo(QStringLiteral("outro.csv")), "Codigo;Valor\r\n1;2\r\n");
    rotinas.pDesfazer(Arquivo(QStringLiteral("outro.csv")));
    EXPECT_EQ(plataforma->caixas.back().icone, Plataforma::Icone::Critico);
    EXPECT_TRUE(plataforma->caixas.back().texto.contains(QStringLiteral("linha 1:")));
    EXPECT_EQ(LerEstado(), esperado);
}

TEST_F(Ferramentas, ArquivoDeRegrasComProblemasERecusadoComAsLinhas) {
    Iniciar();
    const Estado antes = LerEstado();
    const struct {
        QByteArray linha;
        const char* motivo;
    } casos[] = {
        {"1 | IOGURTE", "NCM \"1\" inválido"},
        {"040320001 | IOGURTE", "NCM \"040320001\" inválido"},
        {"0403A | IOGURTE", "NCM \"0403A\" inválido"},
        {"04032000 | IOG;;IOGURTE", "palavra-chave vazia"},
        {"04032000 | IOG;", "palavra-chave vazia"},
        {"04032000 | IOGURTE", "regra repetida (igual à da linha 3)"},
        {"04032000 IOGURTE", "falta o separador"},
        {" | ", "regra vazia"},
        {"04032000 | IOGURTE | X", "mais de um separador"},
        {"04032000 | IOG#1", "\"#\" colado a uma palavra"},
        {QByteArray("04032000 | IOG\0URTE", 19), "caractere que nenhuma descrição tem (código U+0000)"},
        {"04032000 | IOG\tURTE", "(código U+0009)"},
        {"04032000 | IOGURTE\rGREGO", "(código U+000D)"},
        {"04032000 | IOG\x01", "(código U+0001)"},
        {"04032000 | IOG\xEF\xBF\xBF", "(código U+FFFF)"},
        {"04032000 | IOGURTE \xC3\x28", "não pôde ser lida"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.linha.toStdString());
        plataforma->caixas.clear();
        // Line 4 is the bad one; lines 1 and 2 are a comment and a blank line.
        const QByteArray conteudo =
            "# regras de teste\n\n04032000 | IOGURTE\n" + caso.linha + "\n04079000 |\n";
        Gravar(Arquivo(QStringLiteral("regras.txt")), conteudo);
        EXPECT_FALSE(rotinas.UsarArquivoRegras(Arquivo(QStringLiteral("regras.txt"))));
        ASSERT_EQ(plataforma->caixas.size(), 1u);
        const QString texto = plataforma->caixas[0].texto;
        EXPECT_EQ(plataforma->caixas[0].icone, Plataforma::Icone::Critico);
        EXPECT_TRUE(texto.contains(QStringLiteral("\r\nlinha 4: ")) &&
                    texto.contains(QString::fromUtf8(caso.motivo)))
            << texto.toStdString();
        EXPECT_EQ(texto.count(QStringLiteral("\r\nlinha ")), 1);
        EXPECT_FALSE(rotinas.UsandoArquivoRegras());
    }
    // Nothing was used: the list still holds the built-in rules and no product changed.
    rotinas.pCarregarNCMsVelmo();
    EXPECT_EQ(rotinas.lstTabelas.Quantidade(), kQuantidadeRegras);
    EXPECT_EQ(LerEstado(), antes);
}

// Keywords from a rules file are literal text: an apostrophe counts and updates its products, the
// line crafted to break out of its pattern selects only descriptions that hold that very text, and
// the pattern's wildcards inside a keyword stand for themselves. Every row of the register is
// compared with what the rules mean, worked out here.
TEST_F(Ferramentas, PalavrasHostisDoArquivoDeRegrasSaoTextoLiteral) {
    const QString armadilha = QStringLiteral("*')) OR ((DESCRICAO LIKE '*");
    const std::vector<Produto> produtos = {
        {QStringLiteral("H1"), QStringLiteral("22030000"), 6, QStringLiteral("PAO D'ALHO 300G")},
        {QStringLiteral("H2"), QStringLiteral("22030000"), 6, QStringLiteral("PAO DE ALHO")},
        {QStringLiteral("H3"), QStringLiteral("04032000"), 6,
         QStringLiteral("X ") + armadilha + QStringLiteral(" Y")},
        {QStringLiteral("H4"), QStringLiteral("04032000"), 6, QStringLiteral("IOGURTE NATURAL")},
        {QStringLiteral("H5"), QStringLiteral("99999999"), 6, QStringLiteral("QUALQUER COISA")},
        {QStringLiteral("H6"), QStringLiteral("04032000"), 1, armadilha},
        {QStringLiteral("W1"), QStringLiteral("07100000"), 6, QStringLiteral("CAIXA A*B")},
        {QStringLiteral("W2"), QStringLiteral("07100000"), 6, QStringLiteral("CAIXA AXB")},
        {QStringLiteral("W3"), QStringLiteral("07100000"), 6, QStringLiteral("LOTE 1?2")},
        {QStringLiteral("W4"), QStringLiteral("07100000"), 6, QStringLiteral("LOTE 1X2")},
        {QStringLiteral("W5"), QStringLiteral("07100000"), 6, QStringLiteral("NUMERO #1")},
        {QStringLiteral("W6"), QStringLiteral("07100000"), 6, QStringLiteral("NUMERO 91")},
        {QStringLiteral("W7"), QStringLiteral("07100000"), 6, QStringLiteral("TIPO [A]")},
        {QStringLiteral("W8"), QStringLiteral("07100000"), 6, QStringLiteral("TIPO A")},
        {QStringLiteral("W9"), QStringLiteral("07100000"), 6, QStringLiteral("DESCONTO 50%")},
        {QStringLiteral("WA"), QStringLiteral("07100000"), 6, QStringLiteral("DESCONTO 500")},
        {QStringLiteral("WB"), QStringLiteral("07100000"), 6, QStringLiteral("C_D")},
        {QStringLiteral("WC"), QStringLiteral("07100000"), 6, QStringLiteral("CXD")},
    };
    Iniciar(produtos);
    // A product without a code that the crafted rule selects: the count says it will not change.
    Executar(
        QStringLiteral("INSERT INTO TABELA_PRO (CODIGO, DESCRICAO, NCM, SITUACAO_TRIBUTARIA_PIS, Base_PIS) "
                       "VALUES (NULL, 'Z ") +
        QString(armadilha).replace(QLatin1Char('\''), QStringLiteral("''")) +
        QStringLiteral("', '04032000', 6, 0)"));

    const QStringList regras = {QStringLiteral("22030000 | PAO D'ALHO"),
                                QStringLiteral("04032000 | ") + armadilha,
                                QStringLiteral("0710 | A*B;1?2;[A];50%;C_D")};
    Gravar(Arquivo(QStringLiteral("regras.txt")),
           (regras.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    ASSERT_TRUE(rotinas.UsarArquivoRegras(Arquivo(QStringLiteral("regras.txt"))));
    rotinas.pCarregarNCMsVelmo();
    ASSERT_EQ(rotinas.lstTabelas.Quantidade(), 3);
    rotinas.mnu_Marcar_Todos_Click();

    std::vector<int> esperados;
    std::set<QString> alterados;
    for (const QString& regra : regras) {
        int quantos = 0;
        for (const Produto& produto : produtos)
            if (RegraSeleciona(CodigoDoItem(regra), PalavrasChaveDoItem(regra), produto)) {
                ++quantos;
                alterados.insert(produto.codigo);
            }
        esperados.push_back(quantos);
    }
    ASSERT_EQ(esperados, (std::vector<int>{1, 1, 5}));
    // "#" starts a comment in a rules file; as a keyword of a rule it is a "#", not any digit.
    EXPECT_EQ(
        ContarRegra(BaseDados(), CondicaoRegra(BaseDados(), QStringLiteral("0710"), QStringLiteral("#1")))
            .quantidade,
        1);

    // The count also finds the crafted rule's product without a code, and says it will not change:
    // the condition it is counted with holds together.
    rotinas.cmdConsultar_Click();
    ASSERT_EQ(rotinas.UltimaExecucao(), RotinasConverte::Execucao::Concluida);
    for (int item = 0; item < 3; ++item)
        EXPECT_EQ(rotinas.lstTabelas.Texto(item),
                  regras[item] + QStringLiteral(" - %1 localizado(s)")
                                     .arg(esperados[static_cast<size_t>(item)] + (item == 1 ? 1 : 0)));
    EXPECT_EQ(plataforma->caixas.back().texto,
              TextoFinal(false, 8) + CRLF + CRLF +
                  QStringLiteral("1 produto(s) sem código não será(ão) alterado(s) pela atualização."));

    // The update changes exactly those rows; every row of the table is compared, in order.
    auto linhas = [this] {
        auto registros = BaseDados().BancoDados->OpenRecordset(
            QStringLiteral("SELECT CODIGO, DESCRICAO, Base_PIS, Aliquota_Cofins FROM TABELA_PRO ORDER BY "
                           "DESCRICAO"),
            Motor::dbOpenSnapshot);
        QStringList lidas;
        for (; !registros->Eof(); registros->MoveNext())
            lidas << QStringLiteral("%1|%2|%3|%4")
                         .arg(registros->Campo(0)->Value().toString(),
                              registros->Campo(1)->Value().toString(),
                              registros->Campo(2)->Value().toString(),
                              registros->Campo(3)->Value().toString());
        registros->Close();
        return lidas;
    };
    QStringList esperadas;
    for (const Produto& produto : produtos) {
        const bool muda = alterados.count(produto.codigo) > 0;
        esperadas << QStringLiteral("%1|%2|%3|%4")
                         .arg(produto.codigo, produto.descricao.toString(),
                              muda ? QStringLiteral("100") : QStringLiteral("0"),
                              muda ? QStringLiteral("0.76") : QStringLiteral("0"));
    }
    esperadas << QStringLiteral("|Z ") + armadilha + QStringLiteral("|0|");  // its Cofins rate is Null
    esperadas.sort();
    plataforma->respostas = {Plataforma::RespostaSim};
    rotinas.cmdAtualizar_Click();
    ASSERT_EQ(rotinas.UltimaExecucao(), RotinasConverte::Execucao::Concluida);
    QStringList lidas = linhas();
    lidas.sort();
    EXPECT_EQ(lidas.join(QLatin1Char('\n')).toStdString(), esperadas.join(QLatin1Char('\n')).toStdString());
    EXPECT_EQ(rotinas.lstTabelas.Texto(0), regras[0] + QStringLiteral(" - 1 atualizado(s)"));
}

TEST_F(Ferramentas, ArquivoComAsRegrasEmbutidasDaOsMesmosResultados) {
    Iniciar();
    rotinas.mnu_Marcar_Todos_Click();
    rotinas.pAtualizar(false);
    QList<QString> embutidas;
    for (int item = 0; item < rotinas.lstTabelas.Quantidade(); ++item)
        embutidas << rotinas.lstTabelas.Texto(item).section(QStringLiteral(" - "), -1);
    const QString finalEmbutidas = plataforma->caixas.back().texto;

    const QString arquivo = Arquivo(QStringLiteral("regras.txt"));
    Gravar(arquivo, TextoRegrasEmbutidas());
    ASSERT_TRUE(rotinas.UsarArquivoRegras(arquivo));
    rotinas.pCarregarNCMsVelmo();
    ASSERT_EQ(rotinas.lstTabelas.Quantidade(), kQuantidadeRegras);
    // The default marks follow the same rule.
    std::set<int> marcasPadrao;
    for (int item = 0; item < kQuantidadeRegras; ++item)
        for (const Produto& produto : Produtos())
            if (produto.situacaoPIS == 6 && !produto.ncm.isNull() &&
                produto.ncm.toString().startsWith(
                    QString::fromUtf8(RegrasNCM()[static_cast<size_t>(item)].codigo)))
                marcasPadrao.insert(item);
    EXPECT_EQ(Marcados(), marcasPadrao);

    rotinas.mnu_Marcar_Todos_Click();
    rotinas.pAtualizar(false);
    QList<QString> doArquivo;
    for (int item = 0; item < rotinas.lstTabelas.Quantidade(); ++item)
        doArquivo << rotinas.lstTabelas.Texto(item).section(QStringLiteral(" - "), -1);
    EXPECT_EQ(doArquivo, embutidas);
    EXPECT_EQ(plataforma->caixas.back().texto, finalEmbutidas);
    // The rule whose keywords end in ";" reads back with "*" and selects the same products.
    EXPECT_EQ(rotinas.lstTabelas.Texto(36),
              QStringLiteral("07131090 | ERVILHA PARTIDA;ERVILHA 500;ERVILHA 400;* - 1 localizado(s)"));
}

}  // namespace
