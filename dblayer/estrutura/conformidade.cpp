// Index conformity: before the queued index creations run, an index that already exists under the
// same name with other flags (primary, unique, ignore-nulls) is dropped, so the creation can take
// place with the flags the caller asked for.

#include "dblayer/camada_basedados.h"
#include "util/plataforma.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The words the messages use for the flags.
QString Palavra(bool valor) {
    return valor ? QStringLiteral("Verdadeiro") : QStringLiteral("Falso");
}

void MostrarErro(const Motor::ErroEngine& erro, const QString& rotina) {
    Plataforma::Mensagem(QStringLiteral("Ocorreu o erro ") + QString::number(erro.Number()) +
                         QStringLiteral(" - ") + erro.Description() + kCrLf + rotina);
}

}  // namespace

bool Camada_BaseDados::Func_Tabela_tem_este_Indice(const QString& vTabela, const QString& vIndice,
                                                   QString& vMensagem, bool vPrimario, bool vUnico,
                                                   bool vIgnoraNulos) {
    try {
        if (!BancoDados) {
            throw Motor::ErroEngine(
                91, QStringLiteral("Variável de objeto ou variável do bloco With não definida."));
        }
        Motor::TableDefPtr tabela = BancoDados->TableDefs().Item(vTabela);
        if (tabela->Indexes().Count() == 0) return true;
        const Motor::IndexPtr indice = tabela->Indexes().Item(vIndice);

        // Only the first difference is described, in the order primary, unique, ignore-nulls.
        const struct {
            const char* nome;
            bool noBanco;
            bool esperado;
        } comparacoes[] = {
            {"Primary: ", indice->Primary(), vPrimario},
            {"Unique: ", indice->Unique(), vUnico},
            {"IgnoreNulls: ", indice->IgnoreNulls(), vIgnoraNulos},
        };
        for (const auto& c : comparacoes) {
            if (c.noBanco == c.esperado) continue;
            vMensagem += QString::fromLatin1(c.nome) + Palavra(c.noBanco) + QStringLiteral(" <> ") +
                         Palavra(c.esperado);
            return false;
        }
        return true;
    } catch (const Motor::ErroEngine& erro) {
        // No such table or index: nothing is in the way of the creation.
        if (erro.Number() == Motor::Erro::ItemNaoEncontrado) return true;
        MostrarErro(erro, QStringLiteral("Camada_BaseDados.Func_Tabela_tem_este_Indice"));
        return false;
    }
}

void Camada_BaseDados::Sub_Verifica_Se_Indice_do_DB_E_o_mesmo_que_estou_tentando_criar(QString& sMSG_LOG) {
    if (!BancoDados) return;
    try {
        // Every creation queued at the start is compared, even after a drop has run the engine
        // (which empties the queue). The queue is put back afterwards, still unprocessed, so the
        // caller's next run creates the dropped indexes with the flags it asked for.
        const Colecao_Estrutura filaInicial = EstruturaIndice;
        QStringList registrosLog;
        for (const auto& registro : filaInicial) {
            if (registro->TipoOperacao != 0) continue;
            const bool primario = registro->Primario;
            const bool unico = registro->Unico;
            const bool ignoraNulos = false;
            QString mensagem;
            if (Func_Tabela_tem_este_Indice(registro->Tabela, registro->Indice, mensagem, primario, unico,
                                            ignoraNulos)) {
                continue;
            }
            EstruturaIndice = Colecao_Estrutura{};
            Est_Indice_Deletar(registro->Tabela, registro->Indice, true);
            ESTRUTURA_Executar(false);
            registrosLog << QStringLiteral("Deletar Índice não conforme. (") + registro->Tabela +
                                QStringLiteral(".") + registro->Indice + QStringLiteral(") - {Unique: ") +
                                Palavra(unico) + QStringLiteral("; Primario: ") + Palavra(primario) +
                                QStringLiteral("; IgnoreNulls: ") + Palavra(ignoraNulos) +
                                QStringLiteral("} => ") + mensagem;
        }
        if (!registrosLog.isEmpty()) {
            EstruturaIndice = filaInicial;
            sMSG_LOG = registrosLog.join(kCrLf);
        }
    } catch (const Motor::ErroEngine& erro) {
        MostrarErro(erro,
                    QStringLiteral(
                        "Camada_BaseDados.Sub_Verifica_Se_Indice_do_DB_E_o_mesmo_que_estou_tentando_criar"));
    }
}
