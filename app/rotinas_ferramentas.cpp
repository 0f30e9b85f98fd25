// The window's routines for reviewing a run before it is made (export), undoing a run from its
// journal, and taking the rules from a file: the pop-up menu's items after "Marcar Todos" and the
// headless mode's --exportar, --desfazer and --regras.

#include "app/correcao_ncm.h"
#include "app/erro_janela.h"
#include "app/execucao_regra.h"
#include "app/ferramentas/desfazer.h"
#include "app/ferramentas/diario_execucao.h"
#include "app/ferramentas/exportacao_csv.h"
#include "app/ferramentas/exportacao_planilha.h"
#include "app/ferramentas/regras_arquivo.h"
#include "app/rotinas_converte.h"
#include "dblayer/camada_basedados.h"
#include "util/plataforma.h"
#include "util/valores_programa.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace {

const QString kFiltroCSV = QStringLiteral("Arquivo CSV (*.csv)");
const QString kFiltroPlanilha = QStringLiteral("Planilha (*.xlsx)");

}  // namespace

QString RotinasConverte::PastaDosDiarios() const {
    // Beside the database file the user knows (for a SQL Server front-end, the one in the ERP's
    // folder, not its working copy).
    return PastaDiarios(QDir(ValoresPrograma::DiretorioSistema).filePath(QStringLiteral("Velmo.mdb")));
}

bool RotinasConverte::UsarArquivoRegras(const QString& caminho) {
    const RegrasLidas lidas = LerArquivoRegras(caminho);
    if (!lidas.problemas.empty()) {
        Plataforma::Mensagem(TextoProblemasRegras(caminho, lidas.problemas), Plataforma::Botoes::OK,
                             Plataforma::Icone::Critico);
        return false;
    }
    regrasArquivo_ = lidas.itens;
    return true;
}

qint32 RotinasConverte::pExportar(const QString& caminho) {
    // A large register takes a while: the window stays painted, tells how far the export is and
    // hears a close request, with its controls kept out as during an update. The export changes no
    // product: the controls go back to what they were.
    const bool atualizarHabilitado = controles_.cmdAtualizarHabilitado;
    const bool listaHabilitada = lstTabelas.Habilitada();
    bInterromper = false;
    ComecarOcupado();
    const auto terminar = [&] {
        try {
            DefinirLabel2(TextoPronto());
            DefinirAmpulheta(false);
            lstTabelas.DefinirHabilitada(listaHabilitada);
            DefinirAtualizarHabilitado(atualizarHabilitado);
        } catch (const Plataforma::ProgramaEncerrado&) {
            throw;
        } catch (...) {
            // The export's own outcome is what the user is told.
        }
        bProcessando = false;
    };
    // Counting the products first for the progress's total costs a query per rule: only where
    // someone shows the progress (not the headless mode).
    ProgressoExportacao progresso;
    if (aoMudarControles || aoEntreComandos)
        progresso = [this](qint64 feitos, qint64 total) {
            DefinirLabel2(total < 0 ? QStringLiteral("Exportando: contando os produtos")
                                    : QStringLiteral("Exportando: %1 de %2 produtos").arg(feitos).arg(total));
            return PararAqui();
        };
    try {
        const std::optional<qint32> linhas =
            EhPlanilha(caminho) ? ExportarProdutosPlanilha(BaseDados(), regrasConsultadas_,
                                                           ValoresDaAtualizacao(), caminho, progresso)
                                : ExportarProdutos(BaseDados(), regrasConsultadas_, ValoresDaAtualizacao(),
                                                   caminho, progresso);
        terminar();
        if (!linhas) {
            Plataforma::Mensagem(QStringLiteral("Exportação interrompida: nenhum arquivo foi gravado."),
                                 Plataforma::Botoes::OK, Plataforma::Icone::Nenhum);
            return -1;
        }
        Plataforma::Mensagem(QStringLiteral("%1 produto(s) exportado(s) para %2.")
                                 .arg(*linhas)
                                 .arg(QDir::toNativeSeparators(caminho)),
                             Plataforma::Botoes::OK, Plataforma::Icone::Nenhum);
        return *linhas;
    } catch (const Plataforma::ProgramaEncerrado&) {
        throw;
    } catch (...) {
        terminar();
        MostrarErroJanela(ErroEmAndamento(), QStringLiteral("Converte.pExportar"));
        return -1;
    }
}

bool RotinasConverte::ComecarGravacaoConfirmada(int resposta) {
    if (resposta != Plataforma::RespostaSim) {
        ultimaExecucao_ = Execucao::Recusada;
        return false;
    }
    ComecarOcupado();
    return true;
}

void RotinasConverte::ComecarOcupado() {
    bProcessando = true;
    DefinirAtualizarHabilitado(false);
    lstTabelas.DefinirHabilitada(false);
    DefinirAmpulheta(true);
    if (aoRedesenhar) aoRedesenhar();
}

void RotinasConverte::AvisarDiarioIlegivel(const QString& caminhoDiario, const ErroDiario& erro) {
    Plataforma::Mensagem(QStringLiteral("O arquivo %1 não pôde ser lido como diário: linha %2: %3")
                             .arg(QDir::toNativeSeparators(caminhoDiario))
                             .arg(erro.Linha())
                             .arg(erro.Motivo()),
                         Plataforma::Botoes::OK, Plataforma::Icone::Critico);
}

void RotinasConverte::pDesfazer(const QString& caminhoDiario) {
    if (EhDiarioNCM(caminhoDiario)) return pDesfazerCorrecaoNCM(caminhoDiario);
    bool emAndamento = false;
    bInterromper = false;
    // The reading and the undo tell how far they are and keep the window painted; a close request
    // stops them (the undo of a local file then changes nothing).
    const auto progresso = [this](const QString& fase, qint64 feitos, qint64 total) {
        DefinirLabel2(QStringLiteral("%1: %2 de %3 produtos").arg(fase).arg(feitos).arg(total));
        return PararAqui();
    };
    try {
        bProcessando = true;
        // The text too: the undo's own lines are made from it.
        TextoOriginalDiario texto;
        const std::vector<LinhaDiario> linhas = LerDiario(
            caminhoDiario,
            [&](qint64 lidos, qint64 total) { progresso(QStringLiteral("Lendo o diário"), lidos, total); },
            &texto);
        bProcessando = false;
        DefinirLabel2(TextoPronto());
        if (bInterromper) {
            ultimaExecucao_ = Execucao::Parada;
            return;
        }
        const int resposta =
            Plataforma::Mensagem(TextoConfirmacaoDesfazer(caminhoDiario, linhas.size()),
                                 Plataforma::Botoes::SimNao, Plataforma::Icone::Pergunta, {}, 2);
        if (!ComecarGravacaoConfirmada(resposta)) return;
        emAndamento = true;

        const QDateTime agora = Plataforma::Atual().Agora();
        auto diario = DiarioExecucao::Criar(PastaDosDiarios(), kOperacaoDesfazer, agora);
        caminhoDiario_ = diario->Caminho();
        const ResultadoDesfazer resultado = DesfazerDiario(
            BaseDados(), linhas, *diario, QFileInfo(caminhoDiario).fileName(), agora,
            [&](qint64 feitos, qint64 total) {
                return progresso(QStringLiteral("Desfazendo"), feitos, total);
            },
            &texto);
        DefinirLabel2(TextoPronto());

        DefinirAmpulheta(false);
        const QString final = TextoFinalDesfazer(resultado, caminhoDiario_);
        if (aoFinalizar)
            aoFinalizar(final);
        else
            Plataforma::Mensagem(final, Plataforma::Botoes::OK, Plataforma::Icone::Nenhum);
        ultimaExecucao_ = resultado.interrompido ? Execucao::Parada : Execucao::Concluida;
    } catch (const Plataforma::ProgramaEncerrado&) {
        throw;
    } catch (const ErroDiario& erro) {
        bProcessando = false;
        AvisarDiarioIlegivel(caminhoDiario, erro);
        ultimaExecucao_ = Execucao::Interrompida;
    } catch (...) {
        bProcessando = false;
        MostrarErroJanela(ErroEmAndamento(), QStringLiteral("Converte.pDesfazer"));
        ultimaExecucao_ = Execucao::Interrompida;
    }
    // The products changed under the list's results: the next run starts from a fresh list.
    if (emAndamento) RestaurarAposGravacao();
}

void RotinasConverte::mnu_Exportar_Click() {
    if (!ExportacaoHabilitada()) return;
    Plataforma::DialogoArquivo dialogo;
    dialogo.titulo = QStringLiteral("Exportar os produtos da consulta");
    dialogo.pastaInicial = ValoresPrograma::DiretorioSistema;
    // A spreadsheet unless the user asks for CSV: it shows codes and NCMs with their leading zeros.
    dialogo.nomeArquivo = QStringLiteral("produtos_consulta.xlsx");
    dialogo.filtro = kFiltroPlanilha + QStringLiteral(";;") + kFiltroCSV;
    const QString caminho = Plataforma::Atual().EscolherArquivoSalvar(dialogo);
    if (!caminho.isEmpty()) pExportar(caminho);
}

void RotinasConverte::mnu_Desfazer_Click() {
    Plataforma::DialogoArquivo dialogo;
    dialogo.titulo = QStringLiteral("Escolha o diário da atualização a desfazer");
    dialogo.pastaInicial = PastaDosDiarios();
    dialogo.filtro = kFiltroCSV;
    const QString caminho = Plataforma::Atual().EscolherArquivo(dialogo);
    if (!caminho.isEmpty()) pDesfazer(caminho);
}

void RotinasConverte::mnu_Regras_Click() {
    Plataforma::DialogoArquivo dialogo;
    dialogo.titulo = QStringLiteral("Escolha o arquivo de regras");
    dialogo.pastaInicial = ValoresPrograma::DiretorioSistema;
    dialogo.filtro = QStringLiteral("Arquivo de regras (*.txt)");
    const QString caminho = Plataforma::Atual().EscolherArquivo(dialogo);
    if (caminho.isEmpty() || !UsarArquivoRegras(caminho)) return;
    // The list is filled again from the file, with the default marks.
    pCarregarNCMsVelmo();
}
