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

namespace {

using namespace TesteConverte;

const QString kSituacao6 = QStringLiteral(" AND SITUACAO_TRIBUTARIA_PIS = 6");

// Three rules; the third selects again what the first does.
std::vector<RegraExecucao> Regras() {
    return {{QStringLiteral("NCM LIKE '0403*'") + kSituacao6, QStringLiteral("regra 1")},
            {QStringLiteral("NCM LIKE '07*'") + kSituacao6, QStringLiteral("regra 2")},
            {QStringLiteral("DESCRICAO LIKE '*IOGURTE*'") + kSituacao6, QStringLiteral("regra 3")}};
}

// What another station commits while the rules are read: a row already read changes, another is
// deleted, a new one that the first and third rules select comes in, and one gets from another run
// exactly what this run writes.
const QStringList kOutraEstacao = {
    QStringLiteral("UPDATE TABELA_PRO SET Base_PIS = 50, Aliquota_PIS = 0.5 WHERE CODIGO = 'A2'"),
    QStringLiteral("DELETE FROM TABELA_PRO WHERE CODIGO = 'B2'"),
    QStringLiteral("INSERT INTO TABELA_PRO (CODIGO, DESCRICAO, NCM, SITUACAO_TRIBUTARIA_PIS, Base_PIS, "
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
    return QStringLiteral("%1|%2|100|1,65|100|7,6|17/05/2024|17/05/2024|17/05/2024").arg(registro).arg(codigo);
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
            ASSERT_TRUE(item.isDir() ? QDir(item.filePath()).removeRecursively() : QFile::remove(item.filePath()));
        DadosBanco dados;
        dados.produtos = ProdutosDaEstacao();
        Criar(dados);
        // A product without a code that the first and third rules select.
        auto banco = AbrirOutra();
        banco->Execute(QStringLiteral("INSERT INTO TABELA_PRO (CODIGO, DESCRICAO, NCM, SITUACAO_TRIBUTARIA_PIS, "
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
        for (const char* campo : kCamposAtualizados) campos += QStringLiteral(", ") + QString::fromLatin1(campo);
        auto registros = outra->OpenRecordset(
            QStringLiteral("SELECT _rowid_, CODIGO") + campos + QStringLiteral(" FROM TABELA_PRO ORDER BY _rowid_"),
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

// Without another station, the rules are read once and every selected product changes.
TEST_P(OutraEstacao, SemOutraEstacaoLeUmaVez) {
    std::vector<size_t> lidas;
    const ResultadoAtualizacao resultado = Atualizar([&](size_t regra, qint64, qint64) {
        if (regra < 3) lidas.push_back(regra);
        return false;
    });
    EXPECT_FALSE(resultado.parada);
    EXPECT_EQ(lidas, (std::vector<size_t>{0, 1, 2}));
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

// Another station commits while the rules are read (between the second and third rule): the run
// reads again, without the lock; when the station commits during that reading too, the run reads a
// third time, under the lock. Either way counts, table and journal are those of the rows as the
// other station left them.
TEST_P(OutraEstacao, OutraEstacaoGravaDuranteALeitura) {
    struct Caso {
        int gravacoes;
        std::vector<size_t> lidas;
        const char* linhaA1;
    };
    for (const Caso& caso : {Caso{1, {0, 1, 2, 0, 1, 2}, "regra 1|A1|1|0|0|antes"},
                             Caso{2, {0, 1, 2, 0, 1, 2, 0, 1, 2}, "regra 1|A1|1|0|0.25|antes"}}) {
        SCOPED_TRACE(caso.gravacoes);
        Preparar();
        std::vector<size_t> lidas;
        const ResultadoAtualizacao resultado = Atualizar([&](size_t regra, qint64, qint64) {
            if (regra < 3) lidas.push_back(regra);
            // The write lock is free while the rules are read: the other station's commit goes in.
            if (regra == 2 && gravacoes < caso.gravacoes) Gravar();
            return false;
        });
        EXPECT_EQ(gravacoes, caso.gravacoes);
        EXPECT_FALSE(resultado.parada);
        EXPECT_EQ(lidas, caso.lidas);
        // B2 is gone, B1 already holds what the run writes, A3 is new.
        EXPECT_EQ(Contagens(resultado), QStringLiteral("3/1 0/0 3/1"));
        EXPECT_EQ(Linhas(), QStringList({Convertido(1, QStringLiteral("A1")), Convertido(2, QStringLiteral("A2")),
                                         Convertido(3, QStringLiteral("B1")),
                                         QStringLiteral("5|A9|0|0|0|0|Null|Null|Null"),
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
        size_t pararEm;  // the progress call's rule that says stop...
        int vez;         // ... the how-manieth time it comes
    };
    for (const Caso& caso : {Caso{"lendo", 0, 1, 1}, Caso{"relendo sob a trava", 2, 1, 3},
                             Caso{"gravando apos reler", 1, 3, 1}}) {
        SCOPED_TRACE(caso.nome);
        Preparar();
        int vez = 0;
        QString antes;
        const ResultadoAtualizacao resultado = Atualizar([&](size_t regra, qint64, qint64) {
            if (regra == 2 && gravacoes < caso.gravacoes) Gravar();
            if (regra != caso.pararEm || ++vez < caso.vez) return false;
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

INSTANTIATE_TEST_SUITE_P(Modos, OutraEstacao, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Wal" : "Rollback"; });

}  // namespace
