// The update of a local file and other stations: the rules are read without the write lock, so
// another station may commit meanwhile; the result and the journal must then still be exact. Also
// the stop and failure paths, which must leave table and journal agreeing. Both journal modes.

#include "ambiente_converte.h"

#include "app/execucao_regra.h"
#include "app/ferramentas/diario_execucao.h"
#include "app/rotinas_converte.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <map>
#include <set>

namespace {

using namespace TesteConverte;

// Three rules; the third (any NCM) selects again what the first does.
std::vector<RegraExecucao> Regras() {
    return {RegraDeExecucao(BaseDados(), QStringLiteral("0403"), {}, QStringLiteral("regra 1")),
            RegraDeExecucao(BaseDados(), QStringLiteral("07"), {}, QStringLiteral("regra 2")),
            RegraDeExecucao(BaseDados(), {}, QStringLiteral("IOGURTE"), QStringLiteral("regra 3"))};
}

// Whether a progress call is the one at the end of a reading of the products.
bool FimDaLeitura(FaseAtualizacao fase, qint64 feitos, qint64 total) {
    return fase == FaseAtualizacao::Lendo && feitos == total;
}

// What another station commits while the rules are read: a row already read changes, another is
// deleted, a new one that the first and third rules select comes in, and one gets from another run
// exactly what this run writes.
const QStringList kOutraEstacao = {
    QStringLiteral("UPDATE TABELA_PRO SET Base_PIS = 50, Aliquota_PIS = 0.5 WHERE CODIGO = 'A2'"),
    QStringLiteral("DELETE FROM TABELA_PRO WHERE CODIGO = 'B2'"),
    QStringLiteral(
        "INSERT INTO TABELA_PRO (CODIGO, DESCRICAO, NCM, SITUACAO_TRIBUTARIA_PIS, Base_PIS, "
        "Aliquota_PIS, Base_Cofins, Aliquota_Cofins) VALUES ('A3', 'IOGURTE', '04032000', 6, 0, 0, 0, 0)"),
    QStringLiteral("UPDATE TABELA_PRO SET Base_PIS = 100, Aliquota_PIS = 1.65, Base_Cofins = 100, "
                   "Aliquota_Cofins = 7.6, DATA_ATUALIZADO = #2024-05-17#, DATA_KVT = #2024-05-17#, "
                   "DATA_WEB = #2024-05-17# WHERE CODIGO = 'B1'"),
};

// Rows 1 to 5 of the table.
std::vector<Produto> ProdutosDaEstacao() {
    return {{QStringLiteral("A1"), QStringLiteral("04032000"), 6, QStringLiteral("IOGURTE NATURAL")},
            {QStringLiteral("A2"), QStringLiteral("04032000"), 6, QStringLiteral("IOGURTE GREGO")},
            {QStringLiteral("B1"), QStringLiteral("07102900"), 6, QStringLiteral("COGUMELO")},
            {QStringLiteral("B2"), QStringLiteral("07102900"), 6, QStringLiteral("COGUMELO PARIS")},
            {QStringLiteral("A9"), QStringLiteral("99999999"), 6, QStringLiteral("ARROZ")}};
}

// The rows the run writes, as Linhas() shows them.
QString Convertido(int registro, const QString& codigo) {
    return QStringLiteral("%1|%2|100|1,65|100|7,6|17/05/2024|17/05/2024|17/05/2024")
        .arg(registro)
        .arg(codigo);
}

class OutraEstacao : public AmbienteConverte, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        AmbienteConverte::SetUp();
        // Inside the user's profile the engine uses WAL; elsewhere (a shared folder) the rollback
        // journal.
        if (!GetParam())
            plataforma->variaveis.insert(QStringLiteral("USERPROFILE"), QStringLiteral("/nenhum_perfil"));
        Preparar();
    }

    // The database and the journal afresh (a test of several cases starts each with it).
    void Preparar() {
        LiberarBaseDados();
        diario.reset();
        gravacoes = 0;
        for (const QFileInfo& item :
             QDir(pasta.path()).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
            ASSERT_TRUE(item.isDir() ? QDir(item.filePath()).removeRecursively()
                                     : QFile::remove(item.filePath()));
        DadosBanco dados;
        dados.produtos = ProdutosDaEstacao();
        Criar(dados);
        // A product without a code that the first and third rules select.
        auto banco = AbrirOutra();
        banco->Execute(
            QStringLiteral("INSERT INTO TABELA_PRO (CODIGO, DESCRICAO, NCM, SITUACAO_TRIBUTARIA_PIS, "
                           "Base_PIS) VALUES (NULL, 'IOGURTE', '04031000', 6, 0)"),
            Motor::dbFailOnError);
        banco->Close();
        rotinas.Form_Load();
        rotinas.Form_Activate();
        ASSERT_TRUE(AtualizacaoLocal(BaseDados()));
        diario = DiarioExecucao::Criar(pasta.filePath(QStringLiteral("Diarios")), kOperacaoAtualizar,
                                       QDateTime(kHoje, QTime(15, 42, 10)));
    }

    Motor::DatabasePtr AbrirOutra() {
        return Motor::Engine().OpenDatabase(Banco(), false, false,
                                            QStringLiteral(";pwd=") + Configuracao::SenhaBanco());
    }

    // Another station's commit: the first time kOutraEstacao, in one transaction; the second time a
    // change of A1's rate.
    void Gravar() {
        auto outra = AbrirOutra();
        outra->BeginTrans();
        if (gravacoes++ == 0)
            for (const QString& sql : kOutraEstacao) outra->Execute(sql, Motor::dbFailOnError);
        else
            outra->Execute(QStringLiteral("UPDATE TABELA_PRO SET Aliquota_PIS = 0.25 WHERE CODIGO = 'A1'"),
                           Motor::dbFailOnError);
        outra->CommitTrans();
        outra->Close();
    }
    int gravacoes = 0;

    // Every row, by row number, with the seven values (numbers with a decimal comma, dates as
    // dd/mm/yyyy), read by another connection.
    QString Linhas() {
        auto outra = AbrirOutra();
        QString campos;
        for (const char* campo : kCamposAtualizados)
            campos += QStringLiteral(", ") + QString::fromLatin1(campo);
        auto registros = outra->OpenRecordset(QStringLiteral("SELECT _rowid_, CODIGO") + campos +
                                                  QStringLiteral(" FROM TABELA_PRO ORDER BY _rowid_"),
                                              Motor::dbOpenSnapshot);
        QStringList linhas;
        for (; !registros->Eof(); registros->MoveNext()) {
            QStringList valores;
            for (int coluna = 0; coluna < 9; ++coluna) {
                const QVariant valor = registros->Campo(coluna)->Value();
                if (valor.isNull())
                    valores << QStringLiteral("Null");
                else if (coluna >= 6)
                    valores << valor.toDateTime().toString(QStringLiteral("dd/MM/yyyy"));
                else if (coluna >= 2)
                    valores << QString::number(valor.toDouble()).replace(QLatin1Char('.'), QLatin1Char(','));
                else
                    valores << valor.toString();
            }
            linhas << valores.join(QLatin1Char('|'));
        }
        registros->Close();
        outra->Close();
        return linhas.join(QLatin1Char('\n'));
    }

    // Every line of the journal: rule, code, row number and the values before (the base and rate of
    // PIS, and whether they are what the run writes), sorted.
    QStringList LinhasDoDiario() const {
        QStringList linhas;
        for (const LinhaDiario& linha : LerDiario(diario->Caminho()))
            linhas << QStringLiteral("%1|%2|%3|%4|%5|%6")
                          .arg(linha.regra, linha.codigo)
                          .arg(linha.registro)
                          .arg(linha.antes[0].toDouble())
                          .arg(linha.antes[1].toDouble())
                          .arg(MesmosValores(linha.antes, linha.depois) ? QStringLiteral("depois")
                                                                        : QStringLiteral("antes"));
        linhas.sort();
        return linhas;
    }

    ResultadoAtualizacao Atualizar(const ProgressoAtualizacao& progresso) {
        return AtualizarLocal(BaseDados(), Regras(), {1.65, 7.6, kHoje}, diario.get(), progresso);
    }

    static QString Contagens(const ResultadoAtualizacao& resultado) {
        QStringList textos;
        for (const ResultadoRegra& regra : resultado.regras)
            textos << QStringLiteral("%1/%2").arg(regra.quantidade).arg(regra.semCodigo);
        return textos.join(QLatin1Char(' '));
    }

    RotinasConverte rotinas;
    std::unique_ptr<DiarioExecucao> diario;
};

// Without another station, the products are read once and every selected product changes.
TEST_P(OutraEstacao, SemOutraEstacaoLeUmaVez) {
    std::vector<qint64> lidas;
    const ResultadoAtualizacao resultado = Atualizar([&](FaseAtualizacao fase, qint64 feitos, qint64) {
        if (fase == FaseAtualizacao::Lendo) lidas.push_back(feitos);
        return false;
    });
    EXPECT_FALSE(resultado.parada);
    EXPECT_EQ(lidas, (std::vector<qint64>{0, 6}));  // before the one group of six rows, and at its end
    EXPECT_EQ(Contagens(resultado), QStringLiteral("2/1 2/0 2/1"));
    EXPECT_EQ(resultado.produtos, 4);  // A1 and A2 are changed by two rules, once
    EXPECT_EQ(Linhas(), QStringList({Convertido(1, QStringLiteral("A1")), Convertido(2, QStringLiteral("A2")),
                                     Convertido(3, QStringLiteral("B1")), Convertido(4, QStringLiteral("B2")),
                                     QStringLiteral("5|A9|0|0|0|0|Null|Null|Null"),
                                     QStringLiteral("6|Null|0|Null|Null|Null|Null|Null|Null")})
                            .join(QLatin1Char('\n')));
    EXPECT_EQ(LinhasDoDiario(),
              QStringList({"regra 1|A1|1|0|0|antes", "regra 1|A2|2|0|0|antes", "regra 2|B1|3|0|0|antes",
                           "regra 2|B2|4|0|0|antes", "regra 3|A1|1|100|1.65|depois",
                           "regra 3|A2|2|100|1.65|depois"}));
}

// Another station commits while the products are read (at the end of the reading): the run reads
// again, without the lock; when the station commits during that reading too, the run reads a third
// time, under the lock. Either way counts, table and journal are those of the rows as the other
// station left them.
TEST_P(OutraEstacao, OutraEstacaoGravaDuranteALeitura) {
    struct Caso {
        int gravacoes;
        std::vector<qint64> lidas;
        const char* linhaA1;
    };
    // The other station's new row is the seventh.
    for (const Caso& caso : {Caso{1, {0, 6, 0, 7}, "regra 1|A1|1|0|0|antes"},
                             Caso{2, {0, 6, 0, 7, 0, 7}, "regra 1|A1|1|0|0.25|antes"}}) {
        SCOPED_TRACE(caso.gravacoes);
        Preparar();
        std::vector<qint64> lidas;
        const ResultadoAtualizacao resultado =
            Atualizar([&](FaseAtualizacao fase, qint64 feitos, qint64 total) {
                if (fase == FaseAtualizacao::Lendo) lidas.push_back(feitos);
                // The write lock is free while the products are read: the other station's commit goes in.
                if (FimDaLeitura(fase, feitos, total) && gravacoes < caso.gravacoes) Gravar();
                return false;
            });
        EXPECT_EQ(gravacoes, caso.gravacoes);
        EXPECT_FALSE(resultado.parada);
        EXPECT_EQ(lidas, caso.lidas);
        // B2 is gone, B1 already holds what the run writes, A3 is new.
        EXPECT_EQ(Contagens(resultado), QStringLiteral("3/1 0/0 3/1"));
        EXPECT_EQ(
            Linhas(),
            QStringList({Convertido(1, QStringLiteral("A1")), Convertido(2, QStringLiteral("A2")),
                         Convertido(3, QStringLiteral("B1")), QStringLiteral("5|A9|0|0|0|0|Null|Null|Null"),
                         QStringLiteral("6|Null|0|Null|Null|Null|Null|Null|Null"),
                         Convertido(7, QStringLiteral("A3"))})
                .join(QLatin1Char('\n')));
        // The earlier values are the other station's; no line names B1 or B2.
        EXPECT_EQ(LinhasDoDiario(),
                  QStringList({caso.linhaA1, "regra 1|A2|2|50|0.5|antes", "regra 1|A3|7|0|0|antes",
                               "regra 3|A1|1|100|1.65|depois", "regra 3|A2|2|100|1.65|depois",
                               "regra 3|A3|7|100|1.65|depois"}));
    }
}

// A stop while reading (before any lock), one while reading under the lock, and one while
// writing: nothing changed, no transaction left open, and the journal's lines are only the
// caller's to take out (the window cuts it back to its header).
TEST_P(OutraEstacao, PararLendoOuGravandoNaoMudaNada) {
    struct Caso {
        const char* nome;
        int gravacoes;
        FaseAtualizacao pararEm;  // the phase whose progress call says stop (a reading's at its end)...
        int vez;                  // ... the how-manieth time it comes
    };
    for (const Caso& caso : {Caso{"lendo", 0, FaseAtualizacao::Lendo, 1},
                             Caso{"relendo sob a trava", 2, FaseAtualizacao::Lendo, 3},
                             Caso{"gravando apos reler", 1, FaseAtualizacao::Gravando, 1}}) {
        SCOPED_TRACE(caso.nome);
        Preparar();
        int vez = 0;
        QString antes;
        const ResultadoAtualizacao resultado =
            Atualizar([&](FaseAtualizacao fase, qint64 feitos, qint64 total) {
                if (FimDaLeitura(fase, feitos, total) && gravacoes < caso.gravacoes) Gravar();
                if (fase != caso.pararEm || (fase == FaseAtualizacao::Lendo && feitos != total) ||
                    ++vez < caso.vez)
                    return false;
                antes = Linhas();
                return true;
            });
        EXPECT_TRUE(resultado.parada);
        EXPECT_TRUE(resultado.regras.empty());
        EXPECT_FALSE(BaseDados().EmTransacao);
        EXPECT_FALSE(antes.isEmpty());
        EXPECT_EQ(Linhas(), antes);
        // The write lock is free again: another station writes at once.
        auto outra = AbrirOutra();
        outra->Execute(QStringLiteral("UPDATE TABELA_PRO SET DESCRICAO = 'FEIJAO' WHERE CODIGO = 'A9'"),
                       Motor::dbFailOnError);
        outra->Close();
    }
}

// Another station holds the write lock past the engine's bounded wait when the run wants it: the
// journal was written, the run fails with the lock error, and the window leaves the table as it
// was and the journal with its header only.
TEST_P(OutraEstacao, TravaOcupadaFalhaSemMudarNemRegistrar) {
    const QString antes = Linhas();
    auto outra = AbrirOutra();
    outra->BeginTrans();
    plataforma->respostas = {Plataforma::RespostaSim};
    rotinas.pAtualizar(true);
    outra->Rollback();
    outra->Close();
    ASSERT_EQ(plataforma->caixas.size(), 2u);  // the confirmation and the error report
    EXPECT_TRUE(plataforma->caixas[1].texto.startsWith(QStringLiteral("Ocorreu o erro ")))
        << plataforma->caixas[1].texto.toStdString();
    EXPECT_EQ(rotinas.UltimaExecucao(), RotinasConverte::Execucao::Interrompida);
    EXPECT_EQ(Linhas(), antes);
    ASSERT_FALSE(rotinas.CaminhoDiario().isEmpty());
    EXPECT_TRUE(LerDiario(rotinas.CaminhoDiario()).empty());
}

// The run reads the products once and tests each against every rule itself; each rule's own SQL
// condition, run by the engine, must select exactly the same rows. A register typed by people:
// NCMs with dots, without the leading zero, with a trailing space, in other capitals; null NCMs and
// descriptions, empty descriptions; codes shared by rows or missing; apostrophes, accents and the
// pattern's own characters in descriptions and keywords; a row that already holds what the run writes.
class SelecaoDaLeitura : public AmbienteConverte {
protected:
    // The register below, in a new database.
    void CriarRegistro() {
        Criar(DadosBanco{});
        {
            auto banco = Motor::Engine().OpenDatabase(Banco(), false, false,
                                                      QStringLiteral(";pwd=") + Configuracao::SenhaBanco());
            const char* linhas[] = {
                "'P1', '04032000', 6, 'IOGURTE GREGO'",
                "'P2', '0403.20.00', 6, 'IOGURTE'",
                "'P3', '4032000', 6, 'IOGURTE'",
                "NULL, '04032000', 6, 'IOGURTE'",
                "'P5', '04032000', 6, NULL",
                "'P6', '04032000', 4, 'IOGURTE'",
                "'P7', NULL, 6, 'COGUMELO'",
                "'P8', '07099990', 6, 'cogumelo paris'",
                "'P9', '07099990', 6, ''",
                "'P10', '07', 6, NULL",
                "'P11', 'AB123456', 6, 'X'",
                "'P12', 'Ab12', 6, 'xis'",
                "'P13', '19059090', 6, 'PÃO D''ÁGUA'",
                "'P14', '19059090', 6, 'DESCONTO 50%'",
                "'P15', '19059090', 6, 'COM ?'",
                "'P16', '19059090', 6, 'SEM NADA 50'",
                "'P17', '19059090', 6, 'TIPO [A]'",
                "'P18', '22029000', 6, 'SUCO AÇAÍ'",
                "'P19', '22029000', 6, 'SUCO ACAI'",
                "'P20', '10063021', 6, 'ARROZ'",
                "'P1', '04032000', 6, 'iogurte'",
                "'P22', '04032000 ', 6, 'IOG'",
                "'P23', 'ab12', 6, NULL",
                "'P24', '0403', 6, 'IOGURTE'",
            };
            for (const char* linha : linhas)
                banco->Execute(
                    QStringLiteral("INSERT INTO TABELA_PRO (CODIGO, NCM, SITUACAO_TRIBUTARIA_PIS, DESCRICAO, "
                                   "Base_PIS, Aliquota_PIS, Base_Cofins, Aliquota_Cofins) VALUES (") +
                        QString::fromUtf8(linha) + QStringLiteral(", 0, 0, 0, 0)"),
                    Motor::dbFailOnError);
            // Already holds what the run writes.
            banco->Execute(
                QStringLiteral("INSERT INTO TABELA_PRO (CODIGO, NCM, SITUACAO_TRIBUTARIA_PIS, DESCRICAO, "
                               "Base_PIS, Aliquota_PIS, Base_Cofins, Aliquota_Cofins, DATA_ATUALIZADO, "
                               "DATA_KVT, DATA_WEB) VALUES ('P25', '04032000', 6, 'IOGURTE', 100, 1.65, "
                               "100, 7.6, #2024-05-17#, #2024-05-17#, #2024-05-17#)"),
                Motor::dbFailOnError);
            banco->Close();
        }
    }

    Motor::DatabasePtr Abrir() {
        return Motor::Engine().OpenDatabase(Banco(), false, false,
                                            QStringLiteral(";pwd=") + Configuracao::SenhaBanco());
    }

    // How many rows a condition selects, by the engine.
    qint64 Quantos(const QString& condicao) {
        auto registros = BaseDados().BancoDados->OpenRecordset(
            QStringLiteral("SELECT COUNT(*) FROM TABELA_PRO WHERE ") + condicao, Motor::dbOpenSnapshot);
        const qint64 quantos = registros->Campo(0)->Value().toLongLong();
        registros->Close();
        return quantos;
    }
};

TEST_F(SelecaoDaLeitura, CadaRegraSelecionaOsMesmosProdutosQueSuaCondicao) {
    // With a code that holds a letter the reading tests every product itself; without one the
    // database leaves out, before the reading, the products of no rule's code.
    for (const bool comLetra : {true, false}) {
        SCOPED_TRACE(comLetra ? "codigo com letra" : "codigos so com algarismos");
        LiberarBaseDados();
        QFile::remove(Banco());
        QDir(pasta.filePath(QStringLiteral("Diarios"))).removeRecursively();
        CriarRegistro();
        RotinasConverte rotinas;
        rotinas.Form_Load();
        rotinas.Form_Activate();
        Camada_BaseDados& base = BaseDados();
        ASSERT_TRUE(AtualizacaoLocal(base));
        const std::vector<std::pair<const char*, const char*>> definicoes = {
            {"04032000", "IOG;IOGURTE"},
            {"04032000", "GREGO"},
            {"0403", ""},
            {"07", "COGUMELO;"},
            {"ab12", "X"},
            {"1905", "D'ÁGUA;50%;[A];?"},
            {"2202", "açaí"},
            {"", "ARROZ"},
            {"1905", "*"},
            {"99", ""},
        };
        std::vector<RegraExecucao> regras;
        for (size_t i = 0; i < definicoes.size(); ++i)
            if (comLetra || i != 4)
                regras.push_back(RegraDeExecucao(base, QString::fromUtf8(definicoes[i].first),
                                                 QString::fromUtf8(definicoes[i].second),
                                                 QStringLiteral("regra %1").arg(i + 1)));

        // What each rule's condition selects, by the engine: rows with a code that do not already hold
        // the run's values, and rows without a code.
        std::vector<std::set<qint64>> esperados(regras.size());
        std::vector<int> semCodigoEsperado(regras.size(), 0);
        std::set<qint64> todos;
        for (size_t i = 0; i < regras.size(); ++i) {
            auto registros = base.BancoDados->OpenRecordset(
                QStringLiteral("SELECT _rowid_, CODIGO, Base_PIS FROM TABELA_PRO WHERE ") +
                    regras[i].condicao,
                Motor::dbOpenSnapshot);
            for (; !registros->Eof(); registros->MoveNext()) {
                if (registros->Campo(1)->Value().isNull())
                    ++semCodigoEsperado[i];
                else if (registros->Campo(2)->Value().toDouble() != 100)
                    esperados[i].insert(registros->Campo(0)->Value().toLongLong());
            }
            registros->Close();
            todos.insert(esperados[i].begin(), esperados[i].end());
        }
        // The fixture means something: the selection is neither empty nor everything.
        EXPECT_EQ(todos.size(), comLetra ? 17u : 15u);

        auto diario = DiarioExecucao::Criar(pasta.filePath(QStringLiteral("Diarios")), kOperacaoAtualizar,
                                            QDateTime(kHoje, QTime(15, 42, 10)));
        const ResultadoAtualizacao resultado = AtualizarLocal(base, regras, {1.65, 7.6, kHoje}, diario.get());
        ASSERT_FALSE(resultado.parada);
        ASSERT_EQ(resultado.regras.size(), regras.size());
        std::vector<std::set<qint64>> noDiario(regras.size());
        for (const LinhaDiario& linha : LerDiario(diario->Caminho())) {
            const auto regra = std::find_if(regras.begin(), regras.end(),
                                            [&](const RegraExecucao& r) { return r.texto == linha.regra; });
            ASSERT_NE(regra, regras.end()) << linha.regra.toStdString();
            noDiario[static_cast<size_t>(regra - regras.begin())].insert(linha.registro);
        }
        for (size_t i = 0; i < regras.size(); ++i) {
            SCOPED_TRACE(regras[i].texto.toStdString());
            EXPECT_EQ(noDiario[i], esperados[i]);
            EXPECT_EQ(resultado.regras[i].quantidade, static_cast<qint32>(esperados[i].size()));
            EXPECT_EQ(resultado.regras[i].semCodigo, semCodigoEsperado[i]);
        }
        EXPECT_EQ(resultado.produtos, static_cast<qint64>(todos.size()));
        // Every row of the table: the selected ones hold the run's values, the others are as they were.
        auto registros = base.BancoDados->OpenRecordset(
            QStringLiteral(
                "SELECT _rowid_, CODIGO, Base_PIS, Aliquota_Cofins FROM TABELA_PRO ORDER BY _rowid_"),
            Motor::dbOpenSnapshot);
        for (; !registros->Eof(); registros->MoveNext()) {
            const qint64 registro = registros->Campo(0)->Value().toLongLong();
            const bool convertido =
                todos.count(registro) > 0 || registros->Campo(1)->Value() == QStringLiteral("P25");
            EXPECT_EQ(registros->Campo(2)->Value().toDouble(), convertido ? 100 : 0) << registro;
            EXPECT_EQ(registros->Campo(3)->Value().toDouble(), convertido ? 7.6 : 0) << registro;
        }
        registros->Close();
    }
}

// A register larger than one group of the reading: the groups follow one another by row number
// with nothing read twice or left out, and the reading's progress moves group by group.
TEST_F(SelecaoDaLeitura, RegistroDeVariosGruposLidoPorInteiro) {
    CriarRegistro();
    {
        // 25 rows doubled twelve times: 102,400 rows, four groups.
        auto banco = Abrir();
        for (int vez = 0; vez < 12; ++vez)
            banco->Execute(
                QStringLiteral("INSERT INTO TABELA_PRO (CODIGO, NCM, SITUACAO_TRIBUTARIA_PIS, DESCRICAO, "
                               "Base_PIS, Aliquota_PIS, Base_Cofins, Aliquota_Cofins, DATA_ATUALIZADO, "
                               "DATA_KVT, DATA_WEB) SELECT CODIGO, NCM, SITUACAO_TRIBUTARIA_PIS, "
                               "DESCRICAO, Base_PIS, Aliquota_PIS, Base_Cofins, Aliquota_Cofins, "
                               "DATA_ATUALIZADO, DATA_KVT, DATA_WEB FROM TABELA_PRO"),
                Motor::dbFailOnError);
        banco->Close();
    }
    RotinasConverte rotinas;
    rotinas.Form_Load();
    rotinas.Form_Activate();
    Camada_BaseDados& base = BaseDados();
    ASSERT_EQ(Quantos(QStringLiteral("1 = 1")), 25 * 4096);
    const std::vector<RegraExecucao> regras = {
        RegraDeExecucao(base, QStringLiteral("04032000"), QStringLiteral("IOG;IOGURTE"),
                        QStringLiteral("regra 1")),
        RegraDeExecucao(base, QStringLiteral("0403"), {}, QStringLiteral("regra 2")),
        RegraDeExecucao(base, QStringLiteral("1905"), QStringLiteral("*"), QStringLiteral("regra 3")),
        RegraDeExecucao(base, {}, QStringLiteral("ARROZ"), QStringLiteral("regra 4"))};
    std::vector<qint64> esperados;
    std::vector<qint64> semCodigo;
    for (const RegraExecucao& regra : regras) {
        esperados.push_back(
            Quantos(regra.condicao + QStringLiteral(" AND CODIGO IS NOT NULL AND Base_PIS = 0")));
        semCodigo.push_back(Quantos(regra.condicao + QStringLiteral(" AND CODIGO IS NULL")));
    }
    QStringList condicoes;
    for (const RegraExecucao& regra : regras)
        condicoes << QStringLiteral("(") + regra.condicao + QStringLiteral(")");
    const qint64 todos = Quantos(QStringLiteral("(") + condicoes.join(QStringLiteral(" OR ")) +
                                 QStringLiteral(") AND CODIGO IS NOT NULL AND Base_PIS = 0"));

    auto diario = DiarioExecucao::Criar(pasta.filePath(QStringLiteral("Diarios")), kOperacaoAtualizar,
                                        QDateTime(kHoje, QTime(15, 42, 10)));
    std::vector<qint64> lidos;
    const ResultadoAtualizacao resultado = AtualizarLocal(base, regras, {1.65, 7.6, kHoje}, diario.get(),
                                                          [&](FaseAtualizacao fase, qint64 feitos, qint64) {
                                                              if (fase == FaseAtualizacao::Lendo)
                                                                  lidos.push_back(feitos);
                                                              return false;
                                                          });
    ASSERT_FALSE(resultado.parada);
    // Before each group of 32,768 products and at the end: the fourth rule (any NCM) lets through
    // the 94,208 products of PIS situation 6 with an NCM, three groups; the table's row numbers run
    // from 1 to 102,400.
    ASSERT_EQ(lidos.size(), 4u);
    EXPECT_EQ(lidos.front(), 0);
    EXPECT_EQ(lidos.back(), 25 * 4096);
    EXPECT_TRUE(std::is_sorted(lidos.begin(), lidos.end()));
    std::map<QString, std::set<qint64>> noDiario;
    qint64 linhas = 0;
    for (const LinhaDiario& linha : LerDiario(diario->Caminho())) {
        noDiario[linha.regra].insert(linha.registro);
        ++linhas;
    }
    for (size_t i = 0; i < regras.size(); ++i) {
        SCOPED_TRACE(regras[i].texto.toStdString());
        EXPECT_EQ(resultado.regras[i].quantidade, esperados[i]);
        EXPECT_EQ(resultado.regras[i].semCodigo, semCodigo[i]);
        EXPECT_EQ(static_cast<qint64>(noDiario[regras[i].texto].size()), esperados[i]);
    }
    EXPECT_EQ(linhas, esperados[0] + esperados[1] + esperados[2] + esperados[3]);
    EXPECT_EQ(resultado.produtos, todos);
    // Every row the rules select holds the run's values now; no other row changed.
    EXPECT_EQ(Quantos(QStringLiteral("Base_PIS = 100 AND Aliquota_Cofins = 7.6")),
              todos + 4096);  // P25's copies
    EXPECT_EQ(Quantos(QStringLiteral("Base_PIS = 0")), 25 * 4096 - todos - 4096);
}

INSTANTIATE_TEST_SUITE_P(Modos, OutraEstacao, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Wal" : "Rollback"; });

}  // namespace
