// The schema engine: applies the queued table, field and index operations to the open database in
// its dialect, tolerating what is already in place, and brings the server links up to date.

#include "dblayer/camada_basedados.h"
#include "dblayer/erros_servidor.h"
#include "dblayer/estrutura/instrucoes.h"
#include "util/plataforma.h"

namespace {

using Estrutura::Fila;
using Estrutura::Passo;

const QString kRotina = QStringLiteral("Camada_BaseDados.ESTRUTURA_Executar");

// What the error handling decided for the failing step.
enum class Decisao {
    Repetir,    // run the same step again (the old primary index was dropped)
    Seguir,     // go on with the next step of the operation
    Reiniciar,  // the user asked to try again after a busy database: restart the run
    Encerrar,   // reported: the run stops
};

Motor::Database& Aberto(const Motor::DatabasePtr& banco) {
    if (!banco) {
        throw Motor::ErroEngine(91,
                                QStringLiteral("Variável de objeto ou variável do bloco With não definida."));
    }
    return *banco;
}

}  // namespace

QString Camada_BaseDados::Est_TrocarTipoCampo(const QString& vCampo) {
    return Estrutura::TrocarTipoCampo(vCampo);
}

void Camada_BaseDados::ESTRUTURA_Executar(bool vMostrarErro) {
    if (!BancoDados) return;

    // State of the run. The statement text keeps the last statement built until the next one.
    QString instrucao;
    QString detalhe;
    int tipo = 0;
    long numeroErro = 0;
    QString descricaoErro;
    bool ignorar = false;

    auto tratar = [&](const Motor::ErroEngine& erro, bool doMotor) -> Decisao {
        numeroErro = erro.Number();
        descricaoErro = erro.Description();
        // On SQL Server the server's own record (first in the engine's list) says what failed. A
        // failure of our own (a field type that cannot be translated) never reached the engine, so
        // the list would describe an older failure.
        if (BancoSqlServer() && doMotor) {
            const auto lista = Motor::Engine().Errors();
            if (const Motor::RegistroErro* servidor = ErrosServidor::PrimeiroErro(lista)) {
                numeroErro = servidor->Number;
                descricaoErro = servidor->Description;
            }
        }
        if (erro.Number() == 3283 && Func_Excluir_Indice_Primario(instrucao)) return Decisao::Repetir;

        const bool ocupado =
            (BancoAccess() && numeroErro == 3211) || numeroErro == 3262 || numeroErro == 3218;
        if (ocupado) {
            const int resposta = Plataforma::Mensagem(
                QStringLiteral(
                    "As modificações na base de dados não puderam ser efetuadas pois a base de dados "
                    "está ocupada!\r\n\r\nGostaria de tentar fazer a operação novamente?"),
                Plataforma::Botoes::RepetirCancelar, Plataforma::Icone::Critico);
            if (resposta == Plataforma::RespostaRepetir) return Decisao::Reiniciar;
        } else {
            if (ignorar) return Decisao::Seguir;
            if (Estrutura::ErroTolerado(tipo, BancoSqlServer(), numeroErro)) return Decisao::Seguir;
        }

        ErroNumero = static_cast<qint32>(numeroErro);
        ErroDescricao = descricaoErro;
        Erro_Tratar(vMostrarErro, kRotina, detalhe, true, false, true, {});
        return Decisao::Encerrar;
    };

    auto executarPasso = [&](const Passo& passo) {
        switch (passo.acao) {
            case Passo::Acao::Comando: {
                instrucao = passo.instrucao;
                QString sql = instrucao;  // rewritten into the server batch on SQL Server
                COMANDO_Executar(sql, true, false, false, 270);
                break;
            }
            case Passo::Acao::RenomearTabela:
                Aberto(BancoDados).TableDefs().Item(passo.tabela)->setName(passo.valor);
                break;
            case Passo::Acao::RenomearCampo:
                Aberto(BancoDados)
                    .TableDefs()
                    .Item(passo.tabela)
                    ->Fields()
                    .Item(passo.objeto)
                    ->setName(passo.valor);
                break;
            case Passo::Acao::DefinirValorPadrao:
                Aberto(BancoDados)
                    .TableDefs()
                    .Item(passo.tabela)
                    ->Fields()
                    .Item(passo.objeto)
                    ->setDefaultValue(passo.valor);
                break;
            case Passo::Acao::RenomearIndice:
                Aberto(BancoDados)
                    .TableDefs()
                    .Item(passo.tabela)
                    ->Indexes()
                    .Item(passo.objeto)
                    ->setName(passo.valor);
                break;
        }
    };

    // Runs one action under the error handling until it succeeds or the handling lets it go.
    // Returns Seguir when the run goes on, Reiniciar or Encerrar otherwise.
    auto sobTratamento = [&](auto&& acao) -> Decisao {
        for (;;) {
            try {
                acao();
                return Decisao::Seguir;
            } catch (const Motor::ErroEngine& erro) {
                const Decisao decisao = tratar(erro, true);
                if (decisao != Decisao::Repetir) return decisao;
            }
        }
    };

    for (;;) {  // restart point of the busy retry
        bool reiniciar = false;
        for (const Fila fila : {Fila::Tabela, Fila::Campo, Fila::Indice}) {
            Colecao_Estrutura& colecao = fila == Fila::Tabela
                                             ? EstruturaTabela
                                             : (fila == Fila::Campo ? EstruturaCampo : EstruturaIndice);
            const Colecao_Estrutura registros = colecao;  // the count is taken once
            for (const auto& registro : registros) {
                if (fila == Fila::Tabela) numeroErro = 0;
                ignorar = registro->IgnorarErro;
                const int tipoRegistro = Estrutura::TipoDaOperacao(fila, registro->TipoOperacao);
                if (tipoRegistro == 0) continue;  // unknown code: skipped, left unprocessed
                tipo = tipoRegistro;
                detalhe = Estrutura::TextoDetalhe(fila, *registro);

                std::vector<Passo> passos;
                try {
                    passos = Estrutura::MontarPassos(fila, *registro, BancoSqlServer());
                } catch (const Motor::ErroEngine& erro) {
                    // The operation has no statement to run: skipped when tolerated, else reported.
                    const Decisao decisao = tratar(erro, false);
                    if (decisao == Decisao::Encerrar) return;
                    if (decisao == Decisao::Reiniciar) {
                        reiniciar = true;
                        break;
                    }
                }

                for (const Passo& passo : passos) {
                    const Decisao decisao = sobTratamento([&] { executarPasso(passo); });
                    if (decisao == Decisao::Encerrar) return;
                    if (decisao == Decisao::Reiniciar) {
                        reiniciar = true;
                        break;
                    }
                }
                if (reiniciar) break;
                registro->Criado = true;

                // A table just created on the server gets its local link, unless any of its
                // statements failed (the final re-link step finds it then).
                if (BancoSqlServer() && fila == Fila::Tabela && registro->TipoOperacao == 0 &&
                    numeroErro == 0) {
                    const Decisao decisao = sobTratamento([&] { Est_Tabela_Vincular(registro->Tabela); });
                    if (decisao == Decisao::Encerrar) return;
                    if (decisao == Decisao::Reiniciar) {
                        reiniciar = true;
                        break;
                    }
                }
            }
            if (reiniciar) break;
            colecao = Colecao_Estrutura{};
        }
        if (reiniciar) continue;

        tipo = Estrutura::TipoCriarCampo;
        detalhe = QStringLiteral("Atualizando os vínculos das tabelas!");
        if (sobTratamento([&] { Est_Tabela_AtualizarVinculos(); }) == Decisao::Reiniciar) continue;
        return;
    }
}

bool Camada_BaseDados::Func_Excluir_Indice_Primario(const QString& vInstrucao) {
    try {
        // The table name follows the first " ON " and ends at the next blank.
        const qsizetype on = vInstrucao.indexOf(QLatin1String(" ON "));
        if (on < 0) return false;
        const qsizetype inicio = on + 4;
        const qsizetype fim = vInstrucao.indexOf(QLatin1Char(' '), inicio);
        if (fim < 0) return false;
        const QString tabela = vInstrucao.mid(inicio, fim - inicio);

        Motor::Database& banco = Aberto(BancoDados);
        const Motor::TableDefPtr definicao = banco.TableDefs().Item(tabela);
        Motor::Colecao<Motor::Index>& indices = definicao->Indexes();
        for (int i = 0; i < indices.Count(); ++i) {
            const Motor::IndexPtr indice = indices.Item(i);
            if (!indice->Primary()) continue;
            banco.Execute(QStringLiteral("DROP INDEX ") + indice->Name() + QStringLiteral(" ON ") + tabela,
                          Motor::dbFailOnError);
            return true;
        }
        return false;
    } catch (const Motor::ErroEngine&) {
        return false;
    }
}
