// Queries: reads on both kinds of database, the saved pass-through definitions that carry SQL
// Server reads and commands, the key search, the exact record count and the column-length probe.

#include "dblayer/camada_basedados.h"
#include "dblayer/dados/conversoes.h"
#include "dblayer/erros_execucao.h"
#include "dblayer/texto_erp.h"
#include "util/plataforma.h"

#include <QStringList>

#include <vector>

using Camada::Aparar;
using Camada::ErroExecucao;

namespace {

const QString kQuebra = QStringLiteral("\r\n");
const QString kConsultaInicial = QStringLiteral("SELECT VERSAO FROM TABELA_CONFIG");
const QString kTabelaConfig = QStringLiteral("TABELA_CONFIG");

// The pieces of a "|"-separated list; an empty text is an empty list.
QStringList Dividir(const QString& texto) {
    if (texto.isEmpty()) return {};
    return texto.split(QLatin1Char('|'));
}

// A format entry asks for apostrophes when it reads as the number 1 ("1", "01", " 1", "1.0").
bool FormatoTexto(const QString& formato) {
    bool ok = false;
    const double numero = formato.trimmed().toDouble(&ok);
    return ok && numero == 1;
}

bool ComecaComTabela(const QString& texto) {
    return texto.left(7).toUpper() == QLatin1String("TABELA_");
}

}  // namespace

Motor::RecordsetPtr Camada_BaseDados::CONSULTA_Carregar(QString vSQL, bool vEdit,
                                                        bool vRotinaQueChamaTemTratamentoErro) {
    qint16 vTimeOut = 270;
    return CONSULTA_Carregar(std::move(vSQL), vEdit, vRotinaQueChamaTemTratamentoErro, vTimeOut);
}

Motor::RecordsetPtr Camada_BaseDados::CONSULTA_Carregar(QString vSQL, bool vEdit,
                                                        bool vRotinaQueChamaTemTratamentoErro,
                                                        qint16& vTimeOut) {
    if (!BancoDados) return nullptr;
    Erro_Limpar();
    try {
        // Inside the host's own transaction a read must give up quickly instead of holding it.
        if (EmTransacao) vTimeOut = 3;

        if (BancoAccess()) {
            if (vEdit) return BancoDados->OpenRecordset(vSQL);
            return BancoDados->OpenRecordset(vSQL, Motor::dbOpenSnapshot);
        }
        if (!BancoSqlServer()) return nullptr;

        if (ComecaComTabela(vSQL)) vSQL = QStringLiteral("SELECT * FROM ") + vSQL;
        if (vEdit) return BancoDados->OpenRecordset(vSQL, Motor::dbOpenDynaset, Motor::dbSeeChanges);

        // Read-only reads run on the server itself, through the one saved pass-through definition.
        CONSULTA_CriarConsultaPassagem(false);
        // The SET lines end with ";": a caller's statement may begin with WITH, which the server
        // reads as part of the statement before it otherwise.
        vSQL = Con_Idioma() + QStringLiteral(";") + kQuebra +
               QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED;") + kQuebra + vSQL;
        Motor::QueryDefPtr definicao = BancoDados->QueryDefs().Item(cConsultaPadrao);
        definicao->setODBCTimeout(vTimeOut);
        definicao->setSQL(vSQL);
        return BancoDados->OpenRecordset(cConsultaPadrao, Motor::dbOpenSnapshot);
    } catch (const Motor::ErroEngine&) {
        if (vRotinaQueChamaTemTratamentoErro) throw;
        Erro_Carregar();
        Erro_Tratar(true, QStringLiteral("Camada_BaseDados.CONSULTA_Carregar"), QString(), false, false, true,
                    QStringLiteral(" SQL = ") + vSQL);
        return nullptr;
    }
}

void Camada_BaseDados::CONSULTA_CriarConsultaPassagem(bool vExecutar) {
    if (!BancoDados) return;
    const QString executavel = Plataforma::Atual().NomeExecutavel();
    if (Aparar(cConsultaExecutar).isEmpty())
        cConsultaExecutar = QStringLiteral("ConsultaExecutar") + executavel;
    if (Aparar(cConsultaPadrao).isEmpty()) cConsultaPadrao = QStringLiteral("ConsultaPadrao") + executavel;
    const QString nome = vExecutar ? cConsultaExecutar : cConsultaPadrao;

    auto reportar = [this] {
        Erro_Carregar();
        Erro_Tratar(true, QStringLiteral("Camada_BaseDados.CONSULTA_CriarConsultaPassagem"), QString(), false,
                    false, true, QString());
    };

    try {
        if (Func_Existe_Consulta(nome)) return;  // reused as found, connect string included
        Motor::QueryDefPtr definicao = BancoDados->CreateQueryDef(nome, kConsultaInicial);
        definicao->setConnect(BancoDados->TableDefs().Item(kTabelaConfig)->Connect());
        definicao->setReturnsRecords(true);
    } catch (const Motor::ErroEngine& erro) {
        if (erro.Number() != Motor::Erro::NomeJaExiste) {
            reportar();
            return;
        }
        // Another program created it since the collection was read: take it, pointed at the server
        // the links reach.
        try {
            BancoDados->QueryDefs().Refresh();
            Motor::QueryDefPtr definicao = BancoDados->QueryDefs().Item(nome);
            const QString conexao = BancoDados->TableDefs().Item(kTabelaConfig)->Connect();
            if (definicao->Connect() != conexao) {
                definicao->setConnect(conexao);
                definicao->setReturnsRecords(true);
            }
        } catch (const Motor::ErroEngine&) {
            reportar();
        }
    }
}

bool Camada_BaseDados::Func_Existe_Consulta(const QString& vNome) {
    if (!BancoDados) return false;
    try {
        BancoDados->QueryDefs().Item(vNome);
        return true;
    } catch (const Motor::ErroEngine&) {
        return false;
    }
}

QString Camada_BaseDados::Func_Get_SQL_Consulta(const QString& vNome) {
    if (!BancoDados) return vNome;
    try {
        return BancoDados->QueryDefs().Item(vNome)->SQL();
    } catch (const Motor::ErroEngine&) {
        return vNome;
    }
}

bool Camada_BaseDados::CONSULTA_Seek(Motor::RecordsetPtr& vRecordset, const QString& vTabela,
                                     const QString& vIndex, const QString& vCampos, const QString& vValores,
                                     const QString& vFormato, bool vRotinaQueChamaTemTratamentoErro) {
    if (!BancoDados) return false;
    Erro_Limpar();
    try {
        const QStringList valores = Dividir(vValores);
        const QStringList campos = Dividir(vCampos);
        const QStringList formatos = Dividir(vFormato);

        if (BancoAccess()) {
            // The engine's key search takes one to five key values; with none or more there is no
            // search to make, and a flag left from an earlier search would be a false answer.
            if (valores.isEmpty() || valores.size() > 5)
                throw ErroExecucao(Camada::ErroArgumentoInvalidoMotor);
            if (!vRecordset) throw ErroExecucao(Camada::ErroObjetoNaoDefinido);
            vRecordset->setIndex(vIndex);
            std::vector<QVariant> chaves;
            for (const QString& valor : valores) {
                if (valor.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
                    chaves.emplace_back();
                else
                    chaves.emplace_back(valor);
            }
            vRecordset->Seek(QStringLiteral("="), chaves);
            return vRecordset->NoMatch();
        }
        if (!BancoSqlServer()) return false;

        if (valores.isEmpty()) throw ErroExecucao(Camada::ErroArgumentoInvalidoMotor);
        QString condicao;
        for (qsizetype i = 0; i < valores.size(); ++i) {
            if (i >= campos.size()) throw ErroExecucao(Camada::ErroSubscrito);
            if (!Aparar(condicao).isEmpty()) condicao += QStringLiteral(" AND ");
            const QString& valor = valores.at(i);
            if (valor.toUpper() == QLatin1String("NULL")) {
                condicao += Con_IsNull(Aparar(campos.at(i)), false);
                continue;
            }
            if (i >= formatos.size()) throw ErroExecucao(Camada::ErroSubscrito);
            condicao += campos.at(i) + QStringLiteral(" = ");
            // A quoted value has its apostrophes doubled, so that it cannot end the literal early.
            if (FormatoTexto(formatos.at(i)))
                condicao += QLatin1Char('\'') + Camada::DobrarApostrofos(valor) + QLatin1Char('\'');
            else
                condicao += valor;
        }
        qint16 tempo = 270;
        vRecordset = CONSULTA_Carregar(
            QStringLiteral("SELECT * FROM ") + vTabela + QStringLiteral(" WHERE ") + condicao, true, true,
            tempo);
        if (!vRecordset) throw ErroExecucao(Camada::ErroObjetoNaoDefinido);
        return vRecordset->Eof();
    } catch (const Motor::ErroEngine&) {
        if (vRotinaQueChamaTemTratamentoErro) throw;
        Erro_Carregar();
        Erro_Tratar(true, QStringLiteral("Camada_BaseDados.CONSULTA_Seek"), QString(), false, false, true,
                    QString());
        return false;
    }
}

void Camada_BaseDados::CONSULTA_Refresh(const Motor::RecordsetPtr& vRecordset, bool vNoAccess,
                                        bool vNoSQLServer) {
    if (!vRecordset) return;
    const bool pedido = (BancoAccess() && vNoAccess) || (BancoSqlServer() && vNoSQLServer);
    if (!pedido || vRecordset->Eof() || vRecordset->RecordCount() != 1) return;
    // The count covers only the records visited so far; reaching the last one makes it exact.
    vRecordset->MoveLast();
    vRecordset->MoveFirst();
}

void Camada_BaseDados::CONSULTA_Limpar() {
    if (!BancoDados) return;
    const QString executavel = Plataforma::Atual().NomeExecutavel();
    // The names are gathered first, so that deleting does not shift the positions still to visit.
    QStringList excluir;
    try {
        Motor::Colecao<Motor::QueryDef>& definicoes = BancoDados->QueryDefs();
        const int total = definicoes.Count();
        for (int i = 0; i < total; ++i) {
            try {
                Motor::QueryDefPtr definicao = definicoes.Item(i);
                if (!Aparar(definicao->Connect()).isEmpty() &&
                    definicao->Name().contains(executavel, Qt::CaseSensitive))
                    excluir << definicao->Name();
            } catch (const Motor::ErroEngine&) {
            }
        }
    } catch (const Motor::ErroEngine&) {
    }
    for (const QString& nome : excluir) {
        try {
            BancoDados->QueryDefs().Delete(nome);
        } catch (const Motor::ErroEngine&) {
        }
    }
    try {
        BancoDados->QueryDefs().Refresh();
    } catch (const Motor::ErroEngine&) {
    }
}

qint16 Camada_BaseDados::CONSULTA_TamanhoCampo(const QString& vTabela, const QString& vCampo) {
    try {
        if (!BancoDados) return -1;
        if (BancoAccess()) {
            const long tamanho = BancoDados->TableDefs().Item(vTabela)->Fields().Item(vCampo)->Size();
            return static_cast<qint16>(
                Edicao::ParaInteiro(QVariant::fromValue<qint64>(tamanho), -32768, 32767));
        }
        if (!BancoSqlServer()) return -1;
        Motor::RecordsetPtr consulta = CONSULTA_Carregar(
            QStringLiteral(
                "SELECT CHARACTER_MAXIMUM_LENGTH FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = '") +
            Camada::DobrarApostrofos(vTabela) + QStringLiteral("' AND COLUMN_NAME = '") +
            Camada::DobrarApostrofos(vCampo) + QStringLiteral("'"));
        if (!consulta) return -1;
        QVariant valor;
        const bool achou = !consulta->Eof();
        if (achou) valor = consulta->Valor(QStringLiteral("CHARACTER_MAXIMUM_LENGTH"));
        consulta->Close();
        if (!achou) return -1;
        return static_cast<qint16>(Edicao::ParaInteiro(valor, -32768, 32767));
    } catch (const Motor::ErroEngine&) {
        return -1;
    }
}
