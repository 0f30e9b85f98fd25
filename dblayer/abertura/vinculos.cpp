// Linked tables of a SQL Server front-end: one link per server table, each with the connection of
// the TABELA_CONFIG link. Links follow the tables the schema engine creates, renames and drops.

#include "dblayer/camada_basedados.h"

#include <optional>

namespace {

const QString kListaTabelasServidor =
    QStringLiteral("SELECT * FROM sysobjects WHERE xtype='U' ORDER BY NAME");

// Copies the working copy over the shared front-end, through the engine: the copy is written beside
// the target and then renamed over it, so a station opening the shared file meanwhile sees either
// the old file or the new one, never half of it.
void SubstituirArquivo(const QString& origem, const QString& destino) {
    Motor::Engine().CopiarBanco(origem, destino);
}

}  // namespace

void Camada_BaseDados::Est_Tabela_Vincular(const QString& vTabela) {
    if (!BancoSqlServer()) return;
    if (!BancoDados) {
        throw Motor::ErroEngine(91,
                                QStringLiteral("Variável de objeto ou variável do bloco With não definida."));
    }
    Motor::TableDefPtr vinculo = BancoDados->CreateTableDef(vTabela);
    vinculo->setName(vTabela);
    vinculo->setAttributes(Motor::dbAttachSavePWD);
    vinculo->setSourceTableName(vTabela);
    vinculo->setConnect(BancoDados->TableDefs().Item(QStringLiteral("TABELA_CONFIG"))->Connect());
    BancoDados->TableDefs().Append(vinculo);
    BancoDados->TableDefs().Refresh();
}

void Camada_BaseDados::Est_Tabela_AtualizarVinculos() {
    if (!BancoDados || BancoAccess()) return;

    enum class Etapa { Atualizar, Completar, Substituir };
    Etapa etapa = Etapa::Atualizar;
    bool vinculosCriados = false;
    QString definicaoAtual;  // the link being refreshed
    QString tabelaServidor;  // the server table of the current row
    bool procurandoVinculo = false;

    for (;;) {
        Etapa etapaComErro = etapa;
        try {
            if (etapa == Etapa::Atualizar) {
                // Only the ERP's own tables are refreshed; other links are left as they are. A
                // local table has no link to refresh, and the failure that refreshing it would
                // raise leads to deleting the definition: with a local table, its rows too.
                Motor::Colecao<Motor::TableDef>& definicoes = BancoDados->TableDefs();
                for (int i = 0; i < definicoes.Count(); ++i) {
                    const Motor::TableDefPtr definicao = definicoes.Item(i);
                    definicaoAtual = definicao->Name();
                    if (definicaoAtual.left(7).toUpper() != QLatin1String("TABELA_")) continue;
                    if (definicao->Connect().trimmed().isEmpty()) continue;
                    definicao->RefreshLink();
                }
                etapa = Etapa::Completar;
            }

            if (etapa == Etapa::Completar) {
                etapaComErro = etapa;
                tabelaServidor.clear();
                qint16 tempoLimite = 270;
                Motor::RecordsetPtr lista =
                    CONSULTA_Carregar(kListaTabelasServidor, false, true, tempoLimite);
                if (lista) {
                    while (!lista->Eof()) {
                        tabelaServidor = lista->Valor(QStringLiteral("Name")).toString();
                        procurandoVinculo = true;
                        BancoDados->TableDefs().Item(tabelaServidor);  // 3265 when the link is missing
                        procurandoVinculo = false;
                        lista->MoveNext();
                    }
                    lista->Close();
                }
                if (!vinculosCriados) return;
                etapa = Etapa::Substituir;
            }

            etapaComErro = etapa;
            // New links exist only in the working copy: copy it over the shared front-end so the
            // other stations get them, and work on the copy again.
            BancoDados->Close();
            BancoDados.reset();
            std::optional<Motor::ErroEngine> erroCopia;
            try {
                SubstituirArquivo(vBancoCopia_Local, vBancoOriginal_Local);
            } catch (const Motor::ErroEngine& erro) {
                erroCopia = erro;
            }
            // The working copy is reopened even when the copy failed, so the object keeps a
            // database; the failure is reported afterwards.
            QString local = vBancoCopia_Local;
            BASE_Definir(local, BancoDados_Senha, true, true, true, false, false, false);
            if (erroCopia) throw *erroCopia;
            return;
        } catch (const Motor::ErroEngine& erro) {
            const long numero = erro.Number();
            if (etapaComErro == Etapa::Atualizar && (numero == Motor::Erro::ObjetoNaoEncontradoServidor ||
                                                     numero == Motor::Erro::OperacaoInvalida)) {
                // The server no longer has the linked object: drop the link and refresh again.
                BancoDados->TableDefs().Delete(definicaoAtual);
                etapa = Etapa::Atualizar;
                continue;
            }
            if (etapaComErro == Etapa::Completar && procurandoVinculo &&
                numero == Motor::Erro::ItemNaoEncontrado) {
                // A server table without a link: link it and read the server's list again.
                procurandoVinculo = false;
                Est_Tabela_Vincular(tabelaServidor);
                vinculosCriados = true;
                etapa = Etapa::Completar;
                continue;
            }
            Erro_Carregar();
            QString detalhe = definicaoAtual;
            if (etapaComErro == Etapa::Completar) {
                detalhe = tabelaServidor.isEmpty() ? QStringLiteral("sysobjects") : tabelaServidor;
            } else if (etapaComErro == Etapa::Substituir) {
                detalhe = vBancoOriginal_Local;
            }
            Erro_Tratar(true, QStringLiteral("Camada_BaseDados.Est_Tabela_AtualizarVinculos"), detalhe, false,
                        false, false, {});
            return;
        }
    }
}

bool Camada_BaseDados::Func_Vinculo_Diferente(const QString& vArquivo, const QString& vConexao) {
    Motor::DatabasePtr banco;
    try {
        banco = Motor::Engine().OpenDatabase(vArquivo, false, false, BancoDados_Senha);
        const QString conexao = banco->TableDefs().Item(QStringLiteral("TABELA_CONFIG"))->Connect();
        const bool diferente = conexao.trimmed().toUpper() != vConexao.trimmed().toUpper();
        banco->Close();
        return diferente;
    } catch (const Motor::ErroEngine&) {
        if (banco) {
            try {
                banco->Close();
            } catch (const Motor::ErroEngine&) {
                // Closing what could not be read is best effort.
            }
        }
        return true;
    }
}
