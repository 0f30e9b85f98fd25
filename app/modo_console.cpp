/*
 * Reads the headless arguments and checks how they combine. It then drives RotinasConverte the way
 * the window does: Form_Load, the optional table and rules files, Form_Activate, the item marks,
 * and exactly one operation. Finally it maps the routines' last execution to an exit status. For
 * the run, a window-less platform replaces the current one and is put back afterwards, so message
 * boxes become text and prompts read standard input. While rules are processed, each rule's list
 * text is printed as it changes.
 */
#include "app/modo_console.h"

#include "app/ferramentas/regras_arquivo.h"
#include "app/regras_ncm.h"
#include "app/rotinas_converte.h"
#include "app/verificacao_ncm.h"
#include "dblayer/camada_basedados.h"
#include "util/configuracao.h"
#include "util/motivo_arquivo.h"
#include "util/plataforma_console.h"

#include <QDir>
#include <QSaveFile>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

// Turns CRLF into LF, writes UTF-8 plus a newline and flushes on every call, so each message
// appears as soon as it is written.
void Escrever(std::FILE* saida, QString texto) {
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QByteArray bytes = texto.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), saida);
    std::fputc('\n', saida);
    std::fflush(saida);
}

// The platform without a window: a box is its text on standard error; the update's confirmation is
// answered by --sim or read from standard input; nobody is there to retry, so Retry/Cancel prompts
// give up. Every end of the program here is a failure.
class PlataformaSemJanela : public Plataforma::PlataformaConsole {
public:
    // sim comes from --sim.
    explicit PlataformaSemJanela(bool sim) : sim_(sim) {}

    // The answer depends only on the buttons asked for; the icon is ignored.
    int MostrarMensagem(const Plataforma::CaixaMensagem& caixa) override {
        switch (caixa.botoes) {
            case Plataforma::Botoes::SimNao: {
                // With --sim the question is not even printed.
                if (sim_) return Plataforma::RespostaSim;
                Escrever(stderr, caixa.texto);
                std::fputs("[s/N] ", stderr);
                std::fflush(stderr);
                std::string linha;
                // A closed or exhausted standard input counts as No. A script without --sim and
                // without input therefore declines the update.
                if (!std::getline(std::cin, linha)) return Plataforma::RespostaNao;
                // Trimmed and lower-cased, so "S" or " Yes " accept. An empty line or anything
                // else is No.
                const QString resposta = QString::fromLocal8Bit(linha).trimmed().toLower();
                const bool aceita = resposta == QLatin1String("s") || resposta == QLatin1String("sim") ||
                                    resposta == QLatin1String("y") || resposta == QLatin1String("yes");
                return aceita ? Plataforma::RespostaSim : Plataforma::RespostaNao;
            }
            case Plataforma::Botoes::RepetirCancelar:
                Escrever(stderr, caixa.texto);
                // Retry/Cancel always answers Cancel, so the routine gives up instead of looping.
                return Plataforma::RespostaCancelar;
            case Plataforma::Botoes::OK:
                break;
        }
        // OK boxes are printed and answered OK.
        Escrever(stderr, caixa.texto);
        return Plataforma::RespostaOK;
    }

    // Releases the database before ending. Only the end-of-program exception passes through; any
    // other failure while releasing is dropped so the end still happens.
    [[noreturn]] void Encerrar(int codigo) override {
        try {
            LiberarBaseDados();
        } catch (const Plataforma::ProgramaEncerrado&) {
            throw;
        } catch (...) {
        }
        // Code 0 becomes kSaidaFalha (1), because every end reached here is a failure. Other codes
        // are kept.
        PlataformaConsole::Encerrar(codigo == 0 ? kSaidaFalha : codigo);
    }

private:
    bool sim_;
};

// A rules file refused by its check: nothing runs.
struct RegrasRecusadas {};

}  // namespace

// Any argument starting with "--" is enough. For example, "converte foo" without dashes opens the
// window, while an unknown "--x" comes here and fails as a usage error.
bool PedeModoConsole(const QStringList& argumentos) {
    for (const QString& argumento : argumentos)
        if (argumento.startsWith(QStringLiteral("--"))) return true;
    return false;
}

// Printed on standard output for --help and on standard error after a usage error.
QString TextoUsoConsole() {
    return QStringLiteral(
        "Uso: converte [--consultar [--exportar ARQUIVO] | --atualizar] [--itens N,N,...] [--regras "
        "ARQUIVO]\n"
        "              [--sim]\n"
        "     converte --desfazer DIARIO [--sim]\n"
        "     converte --exportar-regras ARQUIVO\n"
        "     converte --verificar-ncm [--tabela-ncm ARQUIVO] [--exportar ARQUIVO]\n"
        "     converte --corrigir-ncm [--tabela-ncm ARQUIVO] [--sim]\n"
        "Sem argumentos, abre a janela. Com --consultar ou --atualizar, trabalha sem janela sobre o\n"
        "Velmo.mdb da pasta atual, com as mesmas verificações de início da janela.\n"
        "  --consultar   conta os produtos de cada regra marcada\n"
        "  --atualizar   grava as alíquotas de Pis/Cofins nos produtos de cada regra marcada\n"
        "  --itens LISTA marca exatamente estes itens (de 1 a 128, separados por vírgula) em vez das\n"
        "                marcas padrão\n"
        "  --sim         responde Sim à confirmação da atualização (sem ele, a resposta é lida da\n"
        "                entrada padrão: s, sim, y ou yes confirmam)\n"
        "  --exportar ARQUIVO  grava os produtos que a atualização alteraria, com os valores atuais e\n"
        "                os novos: em planilha quando o nome termina em .xlsx, senão em CSV\n"
        "  --regras ARQUIVO  usa as regras do arquivo (NCM | PALAVRA;PALAVRA, uma por linha) em vez\n"
        "                das embutidas; o arquivo é conferido inteiro antes de tudo\n"
        "  --desfazer DIARIO  devolve aos produtos do diário de uma atualização os valores anteriores\n"
        "                (os alterados depois dela ficam como estão)\n"
        "  --exportar-regras ARQUIVO  grava as regras embutidas no formato do arquivo de regras\n"
        "  --verificar-ncm  lista os produtos cujo NCM não é um código da tabela NCM (com --exportar,\n"
        "                grava a lista em CSV)\n"
        "  --corrigir-ncm  grava o NCM sugerido nos produtos que têm sugestão, com diário\n"
        "  --tabela-ncm ARQUIVO  usa a tabela NCM do arquivo (JSON da Tabela NCM vigente ou CSV\n"
        "                codigo;descricao) em vez da embutida\n"
        "Saída: 0 concluído; 1 verificação de início ou erro; 2 uso incorreto; 3 atualização recusada.");
}

// A single pass records the flags and file names; combinations are checked afterwards. Help wins
// first, then the NCM operations, then --desfazer/--exportar-regras, then --exportar needing
// --consultar, and last exactly one of --consultar/--atualizar.
std::optional<OpcoesConsole> LerOpcoesConsole(const QStringList& argumentos, QString& erro) {
    OpcoesConsole opcoes;
    bool consultar = false;
    bool atualizar = false;
    // Plain flags such as --sim may repeat without error; file options and --itens may not.
    for (qsizetype i = 0; i < argumentos.size(); ++i) {
        const QString& argumento = argumentos[i];
        if (argumento == QLatin1String("--consultar")) {
            consultar = true;
        } else if (argumento == QLatin1String("--atualizar")) {
            atualizar = true;
        } else if (argumento == QLatin1String("--sim")) {
            opcoes.sim = true;
        } else if (argumento == QLatin1String("--help") || argumento == QLatin1String("--ajuda")) {
            opcoes.ajuda = true;
        } else if (argumento == QLatin1String("--verificar-ncm")) {
            opcoes.verificarNCM = true;
        } else if (argumento == QLatin1String("--corrigir-ncm")) {
            opcoes.corrigirNCM = true;
        } else if (argumento == QLatin1String("--exportar") || argumento == QLatin1String("--desfazer") ||
                   argumento == QLatin1String("--regras") ||
                   argumento == QLatin1String("--exportar-regras") || argumento == QLatin1String("--tabela-ncm")) {
            // Selects the field that receives the file name. The last branch can only be
            // --exportar-regras.
            QString& destino = argumento == QLatin1String("--exportar")     ? opcoes.exportar
                               : argumento == QLatin1String("--desfazer")   ? opcoes.desfazer
                               : argumento == QLatin1String("--regras")     ? opcoes.regras
                               : argumento == QLatin1String("--tabela-ncm") ? opcoes.tabelaNCM
                                                                            : opcoes.exportarRegras;
            // The next argument is taken as is. For example, "--exportar --sim" takes "--sim" as
            // the file name; only a missing or empty next argument is refused.
            if (i + 1 >= argumentos.size() || argumentos[i + 1].isEmpty()) {
                erro = QStringLiteral("%1 precisa do nome de um arquivo.").arg(argumento);
                return std::nullopt;
            }
            // A second occurrence is refused even when it names the same file.
            if (!destino.isEmpty()) {
                erro = QStringLiteral("%1 foi informado mais de uma vez.").arg(argumento);
                return std::nullopt;
            }
            // The pre-increment consumes the file name, so the loop does not read it as an option.
            destino = argumentos[++i];
        } else if (argumento == QLatin1String("--itens") || argumento.startsWith(QLatin1String("--itens="))) {
            QString lista;
            if (argumento == QLatin1String("--itens")) {
                if (i + 1 >= argumentos.size()) {
                    erro =
                        QStringLiteral("--itens precisa de uma lista de itens, por exemplo --itens 3,7,128.");
                    return std::nullopt;
                }
                lista = argumentos[++i];
            } else {
                // Everything after the 8-character prefix: "--itens=3,7" gives "3,7".
                lista = argumento.mid(QStringLiteral("--itens=").size());
            }
            // The repeat check comes after the list is read but before it is parsed.
            if (opcoes.itens) {
                erro = QStringLiteral("--itens foi informado mais de uma vez.");
                return std::nullopt;
            }
            std::vector<int> itens;
            // Splitting keeps empty parts. "3,,7", a trailing comma or "--itens=" each give an
            // empty part, which fails toInt and is refused.
            for (const QString& parte : lista.split(QLatin1Char(','))) {
                bool numero = false;
                const int item = parte.trimmed().toInt(&numero);
                // With a rules file the last item is known only once the file is read.
                if (!numero || item < 1 ||
                    (item > kQuantidadeRegras && !argumentos.contains(QStringLiteral("--regras")))) {
                    // For example, "0" or "x" is always refused. "200" is refused unless
                    // "--regras" appears among the arguments, in which case it is checked again
                    // against the real list after the file is read. Repeated items such as 3,3
                    // pass.
                    erro = QStringLiteral(
                               "Item inválido em --itens: \"%1\" (use números de 1 a %2, separados por "
                               "vírgula).")
                               .arg(parte.trimmed())
                               .arg(kQuantidadeRegras);
                    return std::nullopt;
                }
                itens.push_back(item);
            }
            opcoes.itens = std::move(itens);
        } else {
            erro = QStringLiteral("Argumento desconhecido: %1").arg(argumento);
            return std::nullopt;
        }
    }
    // Help returns before any combination check, so "--ajuda --consultar --atualizar" just prints
    // the usage.
    if (opcoes.ajuda) return opcoes;
    // Only --tabela-ncm, --regras and --sim may accompany these, plus --exportar with
    // --verificar-ncm.
    if (opcoes.verificarNCM || opcoes.corrigirNCM) {
        // The NCM check and correction take the table and the rules, nothing of the runs.
        if ((opcoes.verificarNCM && opcoes.corrigirNCM) || consultar || atualizar || opcoes.itens ||
            !opcoes.desfazer.isEmpty() || !opcoes.exportarRegras.isEmpty() ||
            (opcoes.corrigirNCM && !opcoes.exportar.isEmpty())) {
            erro = QStringLiteral("--verificar-ncm e --corrigir-ncm não se combinam com outras operações.");
            return std::nullopt;
        }
        return opcoes;
    }
    if (!opcoes.exportarRegras.isEmpty() || !opcoes.desfazer.isEmpty()) {
        // --sim may accompany these. Asking for both --desfazer and --exportar-regras is refused.
        const bool sozinha = !consultar && !atualizar && opcoes.exportar.isEmpty() &&
                             opcoes.regras.isEmpty() && !opcoes.itens && opcoes.tabelaNCM.isEmpty() &&
                             (opcoes.exportarRegras.isEmpty() || opcoes.desfazer.isEmpty());
        if (!sozinha) {
            erro = QStringLiteral("--desfazer e --exportar-regras não se combinam com outras operações.");
            return std::nullopt;
        }
        return opcoes;
    }
    // For example, --exportar with --atualizar is refused here.
    if (!opcoes.exportar.isEmpty() && !consultar) {
        erro = QStringLiteral("--exportar acompanha --consultar.");
        return std::nullopt;
    }
    // True when both or neither were given; the message tells which.
    if (consultar == atualizar) {
        erro = consultar ? QStringLiteral("Use --consultar ou --atualizar, não os dois.")
                         : QStringLiteral("Falta --consultar ou --atualizar.");
        return std::nullopt;
    }
    // gravar is set only on this path; the other operations return with it false.
    opcoes.gravar = atualizar;
    return opcoes;
}

int ExecutarModoConsole(const QStringList& argumentos) {
    QString erro;
    const auto opcoes = LerOpcoesConsole(argumentos, erro);
    if (!opcoes) {
        Escrever(stderr, erro);
        Escrever(stderr, TextoUsoConsole());
        // Usage errors print the reason and the usage on standard error and exit with 2.
        return kSaidaUso;
    }
    if (opcoes->ajuda) {
        Escrever(stdout, TextoUsoConsole());
        return kSaidaConcluida;
    }

    // Handled before any platform or routines are set up, because it reads only the built-in
    // table.
    if (!opcoes->exportarRegras.isEmpty()) {
        // Needs no database: the built-in rules in the file's form.
        QSaveFile arquivo(opcoes->exportarRegras);
        const QByteArray texto = TextoRegrasEmbutidas();
        // A short write counts as a failure, like a failed open or commit.
        if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(texto) != texto.size() ||
            !arquivo.commit()) {
            Escrever(stderr, QStringLiteral("Não foi possível gravar %1: %2")
                                 .arg(QDir::toNativeSeparators(opcoes->exportarRegras),
                                      Rotinas::MotivoFalhaArquivo(arquivo, opcoes->exportarRegras, true)));
            return kSaidaFalha;
        }
        // The count reported is the built-in table's size, kQuantidadeRegras.
        Escrever(stdout, QStringLiteral("%1 regras gravadas em %2.")
                             .arg(kQuantidadeRegras)
                             .arg(QDir::toNativeSeparators(opcoes->exportarRegras)));
        return kSaidaConcluida;
    }

    // The previous platform is kept and restored at the end of the function.
    auto anterior = Plataforma::Definir(std::make_unique<PlataformaSemJanela>(opcoes->sim));
    // Starts as a failure. Only a concluded or declined run changes it, so an exception, an
    // interrupted or stopped run, or no run at all exits with 1.
    int saida = kSaidaFalha;
    {
        RotinasConverte rotinas;
        QString textoFinal;
        // The final summary is only kept here; it is printed only when the run concludes.
        rotinas.aoFinalizar = [&textoFinal](const QString& texto) { textoFinal = texto; };
        // Each rule's line goes out, flushed, as soon as its rule ends, so a run that is stopped or
        // killed has told what it did so far.
        rotinas.lstTabelas.aoMudar = [&rotinas](ListaTabelas::Mudanca mudanca, int item) {
            // Only text changes during processing are printed; changes of marks, current item or
            // enabled state are not.
            if (mudanca == ListaTabelas::Mudanca::Texto && rotinas.bProcessando)
                Escrever(stdout, rotinas.lstTabelas.Texto(item));
        };
        try {
            // Loading comes first; the table and rules files below are applied before activation.
            rotinas.Form_Load();
            // A table or rules file with any problem is refused before the database is opened; a
            // rule whose code is not in the table is only a warning (the code may be newer).
            if (!opcoes->tabelaNCM.isEmpty() && !rotinas.UsarTabelaNCM(opcoes->tabelaNCM)) throw RegrasRecusadas{};
            if (!opcoes->regras.isEmpty()) {
                if (!rotinas.UsarArquivoRegras(opcoes->regras)) throw RegrasRecusadas{};
                // The out-of-table warnings are skipped under --verificar-ncm.
                if (!opcoes->verificarNCM)
                    for (const QString& aviso : RegrasForaDaTabela(rotinas.TextosRegras(), rotinas.TabelaEmUso()))
                        Escrever(stderr, QStringLiteral("Aviso: ") + aviso);
            }
            rotinas.Form_Activate();
            // Bounds are checked against the list actually loaded. For example, a rules file with
            // 40 rules and --itens 41 throws, is reported by the std::exception handler below, and
            // exits with 1.
            if (opcoes->itens) {
                for (int item : *opcoes->itens)
                    if (item > rotinas.lstTabelas.Quantidade())
                        throw std::invalid_argument(
                            QStringLiteral("Item inválido em --itens: %1 (a lista tem %2 regras).")
                                .arg(item)
                                .arg(rotinas.lstTabelas.Quantidade())
                                .toStdString());
                // All marks are cleared first, so the listed items replace the default marks
                // instead of adding to them.
                for (int item = 0; item < rotinas.lstTabelas.Quantidade(); ++item)
                    rotinas.lstTabelas.Marcar(item, false);
                // Converts from 1-based to 0-based: --itens 3 checks index 2. Each Marcar raises
                // the list's click notification.
                for (int item : *opcoes->itens) rotinas.lstTabelas.Marcar(item - 1, true);
            }
            // Exactly one operation runs, chosen in this order of precedence.
            if (opcoes->verificarNCM)
                rotinas.pVerificarNCM(opcoes->exportar);
            else if (opcoes->corrigirNCM)
                rotinas.pCorrigirNCM();
            else if (!opcoes->desfazer.isEmpty())
                rotinas.pDesfazer(opcoes->desfazer);
            else if (opcoes->gravar)
                rotinas.cmdAtualizar_Click();
            else
                rotinas.cmdConsultar_Click();

            // The outcome comes from the routines' record of their last run, not from exceptions.
            switch (rotinas.UltimaExecucao()) {
                case RotinasConverte::Execucao::Recusada:
                    // The message names whichever operation was declined; the exit status is 3 in
                    // every case.
                    Escrever(stderr, opcoes->corrigirNCM
                                         ? QStringLiteral("Correção cancelada: nenhum produto foi alterado.")
                                     : !opcoes->desfazer.isEmpty()
                                         ? QStringLiteral("Desfazer cancelado: nenhum produto foi alterado.")
                                         : QStringLiteral("Atualização cancelada: nenhum produto foi alterado."));
                    saida = kSaidaRecusada;
                    break;
                case RotinasConverte::Execucao::Concluida:
                    Escrever(stdout, textoFinal);
                    saida = kSaidaConcluida;
                    // After a concluded query, --exportar writes the file; a negative result turns
                    // the exit status into 1. --verificar-ncm has already handed its export path
                    // to pVerificarNCM, so it is skipped here.
                    if (!opcoes->verificarNCM && !opcoes->exportar.isEmpty() &&
                        rotinas.pExportar(opcoes->exportar) < 0)
                        saida = kSaidaFalha;
                    break;
                case RotinasConverte::Execucao::Interrompida:
                // Both leave the exit status at 1.
                case RotinasConverte::Execucao::Parada:
                    // A stopped update or undo still names the journal of what it may have changed.
                    if (!rotinas.CaminhoDiario().isEmpty())
                        Escrever(stdout, QStringLiteral("Diário: ") +
                                             QDir::toNativeSeparators(rotinas.CaminhoDiario()));
                    break;
                // Also leaves the exit status at 1.
                case RotinasConverte::Execucao::Nenhuma:
                    break;
            }
        } catch (const RegrasRecusadas&) {
            // Already told, line by line, on standard error.
        } catch (const Plataforma::ProgramaEncerrado&) {
            // The end of the program propagates out of this function instead of being reported as
            // an error.
            throw;
        } catch (const ConfiguracaoAusente& falta) {
            // Printed as text; the exit status stays 1.
            Escrever(stderr, QString::fromUtf8(falta.what()));
        } catch (const std::exception& falha) {
            // Any other failure, such as a bad --itens item, is printed and the exit status stays
            // 1.
            Escrever(stderr, QString::fromUtf8(falha.what()));
        }
        // The database is released after every run. Failures here are dropped so the run's exit
        // status stands; only the end of the program passes through.
        try {
            LiberarBaseDados();
        } catch (const Plataforma::ProgramaEncerrado&) {
            throw;
        } catch (...) {
        }
    }
    // Puts back the platform that was installed before the run.
    Plataforma::Definir(std::move(anterior));
    return saida;
}
