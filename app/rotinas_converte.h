#pragma once
// The routines of the window Converte, apart from any widget: the start-up (load, activation,
// unload), the list of rules and its default marks, the eligibility checks, the count and update
// runs, the pop-up menu commands and the hidden file picker. The window (janela_converte.h) binds
// its widgets to the list and to the control states kept here; the headless mode (modo_console.h)
// runs the very same routines without a window.
//
// Message boxes and the program's end go through the platform seam (util/plataforma.h); database
// work goes through the program-wide layer object BaseDados().

#include "app/condicao_regra.h"
#include "app/lista_tabelas.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Camada_BaseDados;
class ErroDiario;
class TabelaNCM;
struct ValoresAtualizacao;

// The controls the routines drive besides the list, with their initial states.
struct ControlesConverte {
    bool cmdAtualizarHabilitado = false;
    int pgbMaximo = 100;
    int pgbValor = 0;
    QString label2 = QStringLiteral("Importando NCMs");
    QString lbVersao = QStringLiteral("#");
    QString txtBanco;
    bool ampulheta = false;  // the hourglass pointer over the window
    // During a run: which marked rule of how many is under way and the products so far.
    QString andamento;
};

class RotinasConverte {
public:
    // How the last run ended (for the headless mode's exit status). Interrompida: an error stopped
    // it; Parada: it stopped on request (bInterromper) after the statement under way.
    enum class Execucao { Nenhuma, Concluida, Recusada, Interrompida, Parada };

    // Places the routines need, in twips: the list's top edge in the window (the pop-up menu).
    static constexpr int kTopoLista = 1440;

    RotinasConverte();
    ~RotinasConverte();
    RotinasConverte(const RotinasConverte&) = delete;
    RotinasConverte& operator=(const RotinasConverte&) = delete;

    // ---- Window-level flags ----------------------------------------------------------------------
    bool bProcessando = false;
    bool bRecarregarLista = false;
    bool bSimplesNacional = false;
    bool bHabilita9141 = false;

    // ---- Controls ----------------------------------------------------------------------------------
    ListaTabelas lstTabelas;
    const ControlesConverte& Controles() const { return controles_; }

    // Hooks for whoever shows the controls (all optional).
    std::function<void()> aoMudarControles;                     // any value of Controles() changed
    std::function<void()> aoRedesenhar;                         // repaint the window now
    std::function<void(int xTwips, int yTwips)> aoMostrarMenu;  // pop the menu up at this place
    // Shows the closing message of a run; without it, a box with only an OK button and no icon.
    std::function<void(const QString&)> aoFinalizar;
    // Called between the statements of a run, so whoever shows it can keep the window painted and
    // hear a close request. Setting bInterromper there stops the run after the statement under way.
    std::function<void()> aoEntreComandos;
    bool bInterromper = false;

    // ---- Window events ---------------------------------------------------------------------------
    void Form_Load();
    void Form_Activate();
    [[noreturn]] void Form_Unload();
    void lstTabelas_Click();
    void lstTabelas_MouseDown(int Button, int Shift, int X, int Y);
    void mnu_Marcar_Todos_Click();
    void mnu_Desmarcar_Todos_Click();
    void cmdConsultar_Click();
    void cmdAtualizar_Click();
    void imgAbrir_Click(int Index);

    // ---- Routines --------------------------------------------------------------------------------
    void pCarregaLista();
    void pLimparLista();
    void pCarregarNCMsVelmo();
    // The rebuild before a run: the checks and the list again, dropping the result texts but keeping
    // the marks the user set (only the first load sets the default marks).
    void pRecarregarListaMantendoMarcas();
    void pHabilitarBotao();
    void pAtualizar(bool vGravar);

    Execucao UltimaExecucao() const { return ultimaExecucao_; }

    // ---- Review, journal, undo and rules file (rotinas_ferramentas.cpp) ------------------------
    // Takes the rules of a file in place of the built-in ones from the next load of the list on;
    // a file with any problem is refused whole, with a box that tells each one, and false.
    bool UsarArquivoRegras(const QString& caminho);
    bool UsandoArquivoRegras() const { return !regrasArquivo_.isEmpty(); }
    // After a count: its rules are the ones the export lists.
    bool ExportacaoHabilitada() const { return !regrasConsultadas_.isEmpty(); }
    // Writes the products of the last count's rules to a spreadsheet (a name ending in ".xlsx") or a
    // CSV file (any other name) and says so in a box; -1 after a failure, which is reported, or a
    // stop. While it runs the status line tells how far it is ("Exportando: x de y produtos") and a
    // close request (bInterromper) stops it with no file written.
    qint32 pExportar(const QString& caminho);
    // Puts back the values from before the run of a journal, after a confirmation.
    void pDesfazer(const QString& caminhoDiario);
    // The pop-up menu's items after "Marcar Todos", each asking for its file first.
    void mnu_Exportar_Click();
    void mnu_Desfazer_Click();
    void mnu_Regras_Click();
    // The folder of this database's journals.
    QString PastaDiariosDoBanco() const { return PastaDosDiarios(); }
    // The journal of the last update or undo; empty when none was made.
    const QString& CaminhoDiario() const { return caminhoDiario_; }
    // Every update writes its journal; only a measurement of what the journal costs turns it off.
    bool gravarDiario = true;

    // ---- The NCM table and the products' NCM (rotinas_ncm.cpp) ---------------------------------
    // The table in use: the built-in one until a file is taken.
    const TabelaNCM& TabelaEmUso() const;
    // Takes the table of a file; a file that cannot be used is refused with a box naming it and
    // what is wrong, and false: the table in use stays.
    bool UsarTabelaNCM(const QString& caminho);
    // The window's start: the table the user chose last time, when it can still be read.
    void CarregarTabelaNCMLembrada();
    // The rules of the list as item texts (without a run's results).
    QStringList TextosRegras() const;
    // Checks every product's NCM and reports it (aoFinalizar or a box); with a path, writes the
    // list of products there too.
    void pVerificarNCM(const QString& exportar = {});
    // Writes the suggested NCM into the products that have one, after a confirmation.
    void pCorrigirNCM();
    // The window's actions: choose the table file, check the products, correct them.
    void mnu_TabelaNCM_Click();
    void mnu_VerificarNCM_Click();
    void mnu_CorrigirNCM_Click();

private:
    void DefinirAtualizarHabilitado(bool habilitado);
    void DefinirProgresso(int maximo, int valor);
    void DefinirLabel2(const QString& texto);
    void DefinirAmpulheta(bool ampulheta);
    void DefinirAndamento(const QString& texto);
    // After a run that may have changed products stopped on an error (or an undo ended): the
    // default pointer, the list enabled, the update button disabled until a click on the list
    // re-evaluates it, and a fresh list for the next run. Failures here are ignored: the run's own
    // error has been reported.
    void RestaurarAposGravacao();
    void AvisarControles();
    ValoresAtualizacao ValoresDaAtualizacao() const;
    [[noreturn]] void EncerrarPrograma();
    bool PararAqui();
    int QuantidadeMarcados() const;
    std::optional<qint64> ProdutosContadosNosMarcados() const;

    QString PastaDosDiarios() const;
    void pDesfazerCorrecaoNCM(const QString& caminhoDiario);
    // After a tool's confirmation: false (and the run recorded as declined) unless the answer was
    // Yes; otherwise the window is made busy for the writing that follows.
    bool ComecarGravacaoConfirmada(int resposta);
    // The window busy for a long task: close requests asked about, the update button and the list
    // disabled, the hourglass shown and the window painted.
    void ComecarOcupado();
    // The message of a file that cannot be read as a journal.
    void AvisarDiarioIlegivel(const QString& caminhoDiario, const ErroDiario& erro);
    void Relatar(const QString& texto);

    ControlesConverte controles_;
    QStringList regrasArquivo_;      // list texts of the rules of a file; empty: the built-in rules
    QStringList regrasConsultadas_;  // list texts of the rules the last count counted
    QString caminhoDiario_;
    Execucao ultimaExecucao_ = Execucao::Nenhuma;
    // Per item, the products the last count run found (none for items it did not count); emptied
    // by an update run, whose changes make the counts stale.
    std::vector<std::optional<qint32>> contagens_;
    class Barra;
    std::unique_ptr<Barra> barra_;
    std::shared_ptr<const TabelaNCM> tabelaNCM_;
};

// The texts of the run's boxes. The confirmation says how many rules are marked and, when the
// last count run counted every one of them, how many products it found.
QString TextoConfirmacaoAtualizacao(int regras, std::optional<qint64> produtos = std::nullopt);
QString TextoFinal(bool vGravar, qint32 total);
// What the closing message adds about products the rules select that have no code (never changed):
// nothing when there are none.
QString TextoSemCodigo(bool vGravar, qint32 semCodigo);
// The closing message of an update stopped on request, with what it changed.
QString TextoAtualizacaoParada(qint32 total);

// The status line once the list is loaded: the buttons that start a run.
QString TextoPronto();
// How many distinct products satisfy some of `condicoes` (those with a code only, for an update);
// -1 when the database cannot say.
qint64 ProdutosDistintos(Camada_BaseDados& base, const QStringList& condicoes, bool comCodigo);
// The closing message's line that sets the rules' total beside the distinct products.
QString TextoDistintos(bool vGravar, qint32 total, qint64 distintos);

// The rate pair written by an update: option 9141 enabled or not.
double AliquotaPIS(bool habilita9141);
double AliquotaCofins(bool habilita9141);
