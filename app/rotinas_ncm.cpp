// The window's routines for the NCM table: choosing the table in use, checking the products' NCM
// against it and correcting them by the mechanical suggestion, with the undo of a correction. The
// headless mode's --tabela-ncm, --verificar-ncm and --corrigir-ncm run the same routines.

#include "app/correcao_ncm.h"
#include "app/erro_janela.h"
#include "app/ferramentas/diario_execucao.h"
#include "app/regras_ncm.h"
#include "app/rotinas_converte.h"
#include "app/tabela_ncm.h"
#include "app/verificacao_ncm.h"
#include "dblayer/camada_basedados.h"
#include "util/plataforma.h"
#include "util/valores_programa.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

const QString kChaveTabela = QStringLiteral("TabelaNCM/Arquivo");

// The user's own settings: a file in the profile, apart from the program's settings beside the
// executable (which every user of the station shares).
QString ArquivoPreferencias() {
    return QDir(Plataforma::PastaPerfil()).filePath(QStringLiteral("Converte/preferencias.ini"));
}

void LembrarTabela(const QString& caminho) {
    QSettings preferencias(ArquivoPreferencias(), QSettings::IniFormat);
    if (caminho.isEmpty())
        preferencias.remove(kChaveTabela);
    else
        preferencias.setValue(kChaveTabela, caminho);
    preferencias.sync();
}

QString TabelaLembrada() {
    QSettings preferencias(ArquivoPreferencias(), QSettings::IniFormat);
    return preferencias.value(kChaveTabela).toString();
}

}  // namespace

const TabelaNCM& RotinasConverte::TabelaEmUso() const {
    if (!tabelaNCM_) const_cast<RotinasConverte*>(this)->tabelaNCM_ = TabelaNCM::Embutida();
    return *tabelaNCM_;
}

bool RotinasConverte::UsarTabelaNCM(const QString& caminho) {
    try {
        tabelaNCM_ = TabelaNCM::Ler(caminho, Plataforma::Atual().Agora().date());
    } catch (const ErroTabelaNCM& erro) {
        Plataforma::Mensagem(erro.Mensagem(), Plataforma::Botoes::OK, Plataforma::Icone::Critico);
        return false;
    }
    AvisarControles();
    return true;
}

void RotinasConverte::CarregarTabelaNCMLembrada() {
    const QString caminho = TabelaLembrada();
    if (caminho.isEmpty() || UsarTabelaNCM(caminho)) return;
    // Told by the box; the built-in table stays until the user picks another file.
}

QStringList RotinasConverte::TextosRegras() const {
    if (!regrasArquivo_.isEmpty()) return regrasArquivo_;
    QStringList textos;
    for (const RegraNCM& regra : RegrasNCM()) textos << TextoItemRegra(regra);
    return textos;
}

void RotinasConverte::Relatar(const QString& texto) {
    if (aoFinalizar)
        aoFinalizar(texto);
    else
        Plataforma::Mensagem(texto, Plataforma::Botoes::OK, Plataforma::Icone::Nenhum);
}

void RotinasConverte::pVerificarNCM(const QString& exportar) {
    try {
        DefinirAmpulheta(true);
        if (aoRedesenhar) aoRedesenhar();
        const TabelaNCM& tabela = TabelaEmUso();
        const QStringList regras = TextosRegras();
        const ResultadoVerificacao resultado = VerificarProdutos(BaseDados(), tabela, regras);
        QString texto = TextoVerificacao(tabela, regras, resultado);
        if (!exportar.isEmpty()) {
            ExportarVerificacao(resultado, exportar);
            texto += QStringLiteral("\r\n%1 produto(s) exportado(s) para %2.")
                         .arg(static_cast<qint64>(resultado.produtos.size()))
                         .arg(QDir::toNativeSeparators(exportar));
        }
        DefinirAmpulheta(false);
        Relatar(texto);
        ultimaExecucao_ = Execucao::Concluida;
    } catch (const Plataforma::ProgramaEncerrado&) {
        throw;
    } catch (...) {
        const ErroCapturado erro = ErroEmAndamento();
        DefinirAmpulheta(false);
        MostrarErroJanela(erro, QStringLiteral("Converte.pVerificarNCM"));
        ultimaExecucao_ = Execucao::Interrompida;
    }
}

void RotinasConverte::pCorrigirNCM() {
    bool emAndamento = false;
    try {
        Camada_BaseDados& base = BaseDados();
        const PlanoCorrecaoNCM plano = PlanejarCorrecaoNCM(base, TabelaEmUso());
        if (plano.linhas.empty()) {
            Relatar(TextoFinalCorrecaoNCM(0, plano, {}));
            ultimaExecucao_ = Execucao::Concluida;
            return;
        }
        const int resposta =
            Plataforma::Mensagem(TextoConfirmacaoCorrecaoNCM(plano), Plataforma::Botoes::SimNao,
                                 Plataforma::Icone::Pergunta, {}, 2);
        if (!ComecarGravacaoConfirmada(resposta)) return;
        emAndamento = true;
        // Every line on disk before the first change.
        caminhoDiario_ = GravarDiarioNCM(PastaDosDiarios(), kOperacaoCorrigirNCM, Plataforma::Atual().Agora(),
                                         plano.linhas);
        const qint64 corrigidos = AplicarCorrecaoNCM(base, plano.linhas);
        DefinirAmpulheta(false);
        Relatar(TextoFinalCorrecaoNCM(corrigidos, plano, caminhoDiario_));
        ultimaExecucao_ = Execucao::Concluida;
    } catch (const Plataforma::ProgramaEncerrado&) {
        throw;
    } catch (...) {
        MostrarErroJanela(ErroEmAndamento(), QStringLiteral("Converte.pCorrigirNCM"));
        ultimaExecucao_ = Execucao::Interrompida;
    }
    // The products' NCMs changed under the list's marks and results.
    if (emAndamento) RestaurarAposGravacao();
}

void RotinasConverte::pDesfazerCorrecaoNCM(const QString& caminhoDiario) {
    bool emAndamento = false;
    try {
        const std::vector<LinhaCorrecaoNCM> linhas = LerDiarioNCM(caminhoDiario);
        Camada_BaseDados& base = BaseDados();
        const QDateTime agora = Plataforma::Atual().Agora();
        const PlanoDesfazerNCM plano = PlanejarDesfazerNCM(base, linhas, agora);
        const int resposta =
            Plataforma::Mensagem(TextoConfirmacaoDesfazerNCM(caminhoDiario, plano),
                                 Plataforma::Botoes::SimNao, Plataforma::Icone::Pergunta, {}, 2);
        if (!ComecarGravacaoConfirmada(resposta)) return;
        emAndamento = true;
        caminhoDiario_ = GravarDiarioNCM(PastaDosDiarios(), kOperacaoDesfazerNCM, agora, plano.linhas);
        const qint64 restaurados = AplicarCorrecaoNCM(base, plano.linhas);
        DefinirAmpulheta(false);
        Relatar(TextoFinalDesfazerNCM(restaurados, plano, caminhoDiario_));
        ultimaExecucao_ = Execucao::Concluida;
    } catch (const Plataforma::ProgramaEncerrado&) {
        throw;
    } catch (const ErroDiario& erro) {
        AvisarDiarioIlegivel(caminhoDiario, erro);
        ultimaExecucao_ = Execucao::Interrompida;
    } catch (...) {
        MostrarErroJanela(ErroEmAndamento(), QStringLiteral("Converte.pDesfazer"));
        ultimaExecucao_ = Execucao::Interrompida;
    }
    if (emAndamento) RestaurarAposGravacao();
}

void RotinasConverte::mnu_TabelaNCM_Click() {
    Plataforma::DialogoArquivo dialogo;
    dialogo.titulo = QStringLiteral("Escolha a tabela NCM (JSON da Tabela NCM vigente ou CSV)");
    const QString lembrada = TabelaLembrada();
    dialogo.pastaInicial =
        lembrada.isEmpty() ? ValoresPrograma::DiretorioSistema : QFileInfo(lembrada).path();
    dialogo.filtro = QStringLiteral("Tabela NCM (*.json *.csv)");
    const QString caminho = Plataforma::Atual().EscolherArquivo(dialogo);
    if (caminho.isEmpty() || !UsarTabelaNCM(caminho)) return;
    LembrarTabela(QFileInfo(caminho).absoluteFilePath());
}

void RotinasConverte::mnu_VerificarNCM_Click() {
    Plataforma::DialogoArquivo dialogo;
    dialogo.titulo =
        QStringLiteral("Gravar a lista dos produtos com NCM fora da tabela (Cancelar: só verificar)");
    dialogo.pastaInicial = ValoresPrograma::DiretorioSistema;
    dialogo.nomeArquivo = QStringLiteral("verificacao_ncm.csv");
    dialogo.filtro = QStringLiteral("Arquivo CSV (*.csv)");
    pVerificarNCM(Plataforma::Atual().EscolherArquivoSalvar(dialogo));
}

void RotinasConverte::mnu_CorrigirNCM_Click() {
    if (bProcessando) return;
    pCorrigirNCM();
}
