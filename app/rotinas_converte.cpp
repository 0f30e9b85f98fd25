#include "app/rotinas_converte.h"

#include "app/erro_janela.h"
#include "app/descricao_banco.h"
#include "app/execucao_regra.h"
#include "app/ferramentas/diario_execucao.h"
#include "app/regras_ncm.h"
#include "dblayer/camada_basedados.h"
#include "util/configuracao.h"
#include "util/plataforma.h"
#include "util/rotinas.h"
#include "util/valores_programa.h"
#include "util/versao.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <cstdlib>

namespace {

const QString kQuebra = QStringLiteral("\r\n");

// A query of the window: read-only, failures reach the caller, 270 seconds.
Motor::RecordsetPtr Consultar(const QString& sql) {
    qint16 tempo = 270;
    return BaseDados().CONSULTA_Carregar(sql, false, true, tempo);
}

void Fechar(const Motor::RecordsetPtr& registros) {
    if (registros) registros->Close();
}

// Whether some product with PIS situation 6 satisfies `condicao` (empty, or ending in " AND ").
bool ExisteProduto(const QString& condicao) {
    auto registros = Consultar(QStringLiteral("SELECT TOP 1 NCM FROM TABELA_PRO WHERE ") + condicao +
                               QStringLiteral("SITUACAO_TRIBUTARIA_PIS = 6"));
    const bool existe = !registros->Eof();
    registros->Close();
    return existe;
}

// A field compared with the ERP's True: a Boolean true or the number -1.
bool EhVerdadeiro(const QVariant& valor) {
    if (valor.isNull()) return false;
    if (valor.typeId() == QMetaType::Bool) return valor.toBool();
    bool numero = false;
    const double lido = valor.toDouble(&numero);
    return numero && lido == -1;
}

bool CodigoIgual(const QVariant& valor, int codigo) {
    if (valor.isNull()) return false;
    bool numero = false;
    const double lido = valor.toDouble(&numero);
    return numero && lido == codigo;
}

QString SemSeparadorFinal(QString pasta) {
    if (pasta.endsWith(QLatin1Char('/')) || pasta.endsWith(QLatin1Char('\\'))) pasta.chop(1);
    return pasta;
}

}  // namespace

// The window's progress bar as the module Rotinas advances it.
class RotinasConverte::Barra : public Rotinas::BarraProgresso {
public:
    explicit Barra(RotinasConverte& rotinas) : rotinas_(rotinas) {}
    int Valor() const override { return rotinas_.controles_.pgbValor; }
    int Maximo() const override { return rotinas_.controles_.pgbMaximo; }
    void DefinirValor(int valor) override { rotinas_.DefinirProgresso(rotinas_.controles_.pgbMaximo, valor); }

private:
    RotinasConverte& rotinas_;
};

RotinasConverte::RotinasConverte() : barra_(std::make_unique<Barra>(*this)) {
    lstTabelas.aoClicar = [this] { lstTabelas_Click(); };
    Rotinas::DefinirBarraProgresso(barra_.get());
}

RotinasConverte::~RotinasConverte() {
    Rotinas::DefinirBarraProgresso(nullptr);
}

// ---- Controls ---------------------------------------------------------------------------------------

void RotinasConverte::AvisarControles() {
    if (aoMudarControles) aoMudarControles();
}

void RotinasConverte::DefinirAtualizarHabilitado(bool habilitado) {
    controles_.cmdAtualizarHabilitado = habilitado;
    AvisarControles();
}

void RotinasConverte::DefinirProgresso(int maximo, int valor) {
    controles_.pgbMaximo = maximo;
    controles_.pgbValor = valor;
    AvisarControles();
}

void RotinasConverte::DefinirLabel2(const QString& texto) {
    controles_.label2 = texto;
    AvisarControles();
}

void RotinasConverte::DefinirAndamento(const QString& texto) {
    controles_.andamento = texto;
    AvisarControles();
}

void RotinasConverte::DefinirAmpulheta(bool ampulheta) {
    controles_.ampulheta = ampulheta;
    AvisarControles();
}

void RotinasConverte::RestaurarAposGravacao() {
    try {
        DefinirAmpulheta(false);
        DefinirAtualizarHabilitado(false);
        lstTabelas.DefinirHabilitada(true);
    } catch (const Plataforma::ProgramaEncerrado&) {
        throw;
    } catch (...) {
    }
    bProcessando = false;
    bRecarregarLista = true;
}

void RotinasConverte::EncerrarPrograma() {
    Plataforma::Atual().Encerrar(1);
    std::abort();  // every platform's Encerrar ends the process or throws; never reached
}

// ---- Load, activation, unload ------------------------------------------------------------------------

void RotinasConverte::Form_Load() {
    const QString pasta = SemSeparadorFinal(Plataforma::Atual().PastaAtual());
    ValoresPrograma::DiretorioInicial = pasta;
    ValoresPrograma::DiretorioSistema = pasta;
    bProcessando = false;
    ValoresPrograma::SenhaBanco = QStringLiteral(";pwd=") + Configuracao::SenhaBanco();
    auto& plataforma = Plataforma::Atual();
    controles_.lbVersao =
        TextoVersao(plataforma.VersaoMaior(), plataforma.VersaoMenor(), plataforma.VersaoRevisao());
    AvisarControles();
}

void RotinasConverte::Form_Activate() {
    DefinirLabel2(QStringLiteral("Carregando lista de NCMs e CEST, aguarde..."));
    // The layer reports a failed opening itself and ends the program; the path it rewrites is not
    // needed afterwards.
    QString local = QStringLiteral("Velmo.mdb");
    BaseDados().BASE_Definir(local, ValoresPrograma::SenhaBanco, false, true, false, false, false, false);
    pCarregarNCMsVelmo();
    // The window has no "Iniciar" button: the text names the two that start a run.
    DefinirLabel2(TextoPronto());
}

void RotinasConverte::Form_Unload() {
    try {
        LiberarBaseDados();
    } catch (const Plataforma::ProgramaEncerrado&) {
        throw;
    } catch (...) {
        // Closing must end the program whatever the database says.
    }
    Plataforma::Atual().Encerrar(0);
    std::abort();  // never reached, as above
}

// ---- The list --------------------------------------------------------------------------------------

void RotinasConverte::pCarregaLista() {
    lstTabelas.Limpar();
    if (!regrasArquivo_.isEmpty()) {
        for (const QString& regra : regrasArquivo_) lstTabelas.Adicionar(regra);
        return;
    }
    for (const RegraNCM& regra : RegrasNCM()) lstTabelas.Adicionar(TextoItemRegra(regra));
}

void RotinasConverte::pLimparLista() {
    lstTabelas.Limpar();
    DefinirAtualizarHabilitado(false);
}

void RotinasConverte::pCarregarNCMsVelmo() {
    try {
        // Version gate: only the first two characters of the version count.
        auto registros = Consultar(QStringLiteral("SELECT VERSAO FROM TABELA_CONFIG"));
        if (registros->Eof()) {
            Fechar(registros);
            Plataforma::Mensagem(QStringLiteral("Este banco de dados não é válido!"), Plataforma::Botoes::OK,
                                 Plataforma::Icone::Critico);
            EncerrarPrograma();
        }
        const QVariant versao = registros->Valor(QStringLiteral("Versao"));
        const QString textoVersao = versao.isNull() ? QStringLiteral("00") : versao.toString();
        if (textoVersao.left(2) != QLatin1String("11")) {
            Fechar(registros);
            Plataforma::Mensagem(
                QStringLiteral("Este módulo somente está disponível para a versão 11 do Velmo!"),
                Plataforma::Botoes::OK, Plataforma::Icone::Critico);
            EncerrarPrograma();
        }
        Fechar(registros);

        // Options, in ascending code order: 9122 enabled undoes 9072.
        bSimplesNacional = false;
        bHabilita9141 = false;
        registros = Consultar(
            QStringLiteral("SELECT * FROM TABELA_HABILITA WHERE CODIGO IN(9072,9122,9141) ORDER BY CODIGO"));
        while (!registros->Eof()) {
            const QVariant codigo = registros->Valor(QStringLiteral("Codigo"));
            const bool habilitado = EhVerdadeiro(registros->Valor(QStringLiteral("habilitado")));
            if (CodigoIgual(codigo, 9141) && habilitado) bHabilita9141 = true;
            if (CodigoIgual(codigo, 9072) && habilitado) bSimplesNacional = true;
            if (CodigoIgual(codigo, 9122) && habilitado) bSimplesNacional = false;
            registros->MoveNext();
        }
        Fechar(registros);

        if (bSimplesNacional) {
            Plataforma::Mensagem(
                QStringLiteral("Esta operação não se aplica a cliente do regime do Simples Nacional."),
                Plataforma::Botoes::OK, Plataforma::Icone::Critico);
            EncerrarPrograma();
        }

        pCarregaLista();

        // Default marks: a rule is marked when some product with PIS situation 6 has an NCM that
        // begins with the rule's code. One look-up per distinct code, which reads a range of the
        // NCM index and stops at the first product (grouping every product by NCM took seconds on
        // a large register).
        QHash<QString, bool> codigosComProduto;
        bool algumMarcado = false;
        for (int item = 0; item < lstTabelas.Quantidade(); ++item) {
            const QString codigo = CodigoDoItem(lstTabelas.Texto(item));
            auto achado = codigosComProduto.constFind(codigo);
            if (achado == codigosComProduto.constEnd())
                achado = codigosComProduto.insert(
                    codigo, ExisteProduto(QStringLiteral("LEFT(NCM,") + QString::number(codigo.size()) +
                                          QStringLiteral(") = ") + BaseDados().Con_Texto(codigo).trimmed() +
                                          QStringLiteral(" AND ")));
            if (achado.value()) {
                lstTabelas.Marcar(item, true);
                algumMarcado = true;
            }
        }
        // The first item becomes current when some product has PIS situation 6 at all.
        if (algumMarcado || ExisteProduto({})) lstTabelas.DefinirItemAtual(0);
        bRecarregarLista = false;
    } catch (const Plataforma::ProgramaEncerrado&) {
        throw;
    } catch (...) {
        const ErroCapturado erro = ErroEmAndamento();
        try {
            Plataforma::Mensagem(QStringLiteral("Erro ") + QString::number(erro.numero) +
                                     QStringLiteral(" - ") + erro.descricao,
                                 Plataforma::Botoes::OK, Plataforma::Icone::Critico);
        } catch (const Plataforma::ProgramaEncerrado&) {
            throw;
        } catch (...) {
        }
        EncerrarPrograma();
    }
}

void RotinasConverte::pRecarregarListaMantendoMarcas() {
    std::vector<bool> marcas;
    for (int item = 0; item < lstTabelas.Quantidade(); ++item) marcas.push_back(lstTabelas.Marcado(item));
    pCarregarNCMsVelmo();
    if (static_cast<int>(marcas.size()) != lstTabelas.Quantidade()) return;  // another list of rules
    for (int item = 0; item < lstTabelas.Quantidade(); ++item)
        if (lstTabelas.Marcado(item) != marcas[static_cast<size_t>(item)])
            lstTabelas.Marcar(item, marcas[static_cast<size_t>(item)]);
}

void RotinasConverte::pHabilitarBotao() {
    try {
        if (bProcessando) return;
        bool algumMarcado = false;
        for (int item = 0; item < lstTabelas.Quantidade(); ++item) {
            if (lstTabelas.Marcado(item)) {
                algumMarcado = true;
                break;
            }
        }
        DefinirAtualizarHabilitado(algumMarcado);
    } catch (const Plataforma::ProgramaEncerrado&) {
        throw;
    } catch (...) {
        MostrarErroJanela(ErroEmAndamento(), QStringLiteral("Converte.pHabilitarBotao"));
    }
}

void RotinasConverte::lstTabelas_Click() {
    pHabilitarBotao();
}

void RotinasConverte::lstTabelas_MouseDown(int Button, int /*Shift*/, int X, int Y) {
    try {
        if (Button == 2 && aoMostrarMenu) aoMostrarMenu(X, Y + kTopoLista);
    } catch (const Plataforma::ProgramaEncerrado&) {
        throw;
    } catch (...) {
        MostrarErroJanela(ErroEmAndamento(), QStringLiteral(" Converte.lstTabelas_MouseDown"));
    }
}

void RotinasConverte::mnu_Marcar_Todos_Click() {
    try {
        for (int item = 0; item < lstTabelas.Quantidade(); ++item) lstTabelas.Marcar(item, true);
    } catch (const Plataforma::ProgramaEncerrado&) {
        throw;
    } catch (...) {
        MostrarErroJanela(ErroEmAndamento(), QStringLiteral("Converte.mnu_Marcar_Todos_Click"));
    }
}

void RotinasConverte::mnu_Desmarcar_Todos_Click() {
    try {
        for (int item = 0; item < lstTabelas.Quantidade(); ++item) lstTabelas.Marcar(item, false);
    } catch (const Plataforma::ProgramaEncerrado&) {
        throw;
    } catch (...) {
        MostrarErroJanela(ErroEmAndamento(), QStringLiteral("Converte.mnu_Desmarcar_Todos_Click"));
    }
}

// ---- The runs --------------------------------------------------------------------------------------

void RotinasConverte::cmdConsultar_Click() {
    if (bRecarregarLista) pRecarregarListaMantendoMarcas();
    pAtualizar(false);
}

void RotinasConverte::cmdAtualizar_Click() {
    if (bRecarregarLista) pRecarregarListaMantendoMarcas();
    pAtualizar(true);
}

bool RotinasConverte::PararAqui() {
    if (aoEntreComandos) aoEntreComandos();
    return bInterromper;
}

int RotinasConverte::QuantidadeMarcados() const {
    int marcados = 0;
    for (int item = 0; item < lstTabelas.Quantidade(); ++item)
        if (lstTabelas.Marcado(item)) ++marcados;
    return marcados;
}

std::optional<qint64> RotinasConverte::ProdutosContadosNosMarcados() const {
    if (static_cast<int>(contagens_.size()) != lstTabelas.Quantidade()) return std::nullopt;
    qint64 produtos = 0;
    for (int item = 0; item < lstTabelas.Quantidade(); ++item) {
        if (!lstTabelas.Marcado(item)) continue;
        const auto& contagem = contagens_[static_cast<size_t>(item)];
        if (!contagem) return std::nullopt;  // marked after the count
        produtos += *contagem;
    }
    return produtos;
}

void RotinasConverte::pAtualizar(bool vGravar) {
    // The journal, and its size after the lines of the last rule whose UPDATE was tried: a run that
    // stops leaves only the lines of products that may have changed.
    std::unique_ptr<DiarioExecucao> diario;
    qint64 fimExecutado = 0;
    // On a server's table every rule's products are read into the journal before the first UPDATE
    // (a local file's run journals its products itself, in its transaction).
    bool lerAntes = false;
    bool local = false;       // a local file's run: one transaction
    bool confirmado = false;  // ... and it committed
    try {
        if (vGravar) {
            const int resposta = Plataforma::Mensagem(
                TextoConfirmacaoAtualizacao(QuantidadeMarcados(), ProdutosContadosNosMarcados()) +
                    TextoValoresAtualizacao(bHabilita9141, DescricaoBanco(BaseDados())),
                Plataforma::Botoes::SimNao, Plataforma::Icone::Pergunta, {}, 2);
            if (resposta != Plataforma::RespostaSim) {
                bRecarregarLista = false;
                ultimaExecucao_ = Execucao::Recusada;
                return;
            }
        }

        DefinirProgresso(lstTabelas.Quantidade(), 0);
        qint32 total = 0;
        bInterromper = false;
        // A count run records what it finds; an update makes earlier counts stale.
        contagens_.assign(vGravar ? 0 : static_cast<size_t>(lstTabelas.Quantidade()), std::nullopt);
        bProcessando = true;
        DefinirAtualizarHabilitado(false);
        lstTabelas.DefinirHabilitada(false);
        DefinirAmpulheta(true);
        if (aoRedesenhar) aoRedesenhar();

        Camada_BaseDados& base = BaseDados();
        // Pairs left over from a failed statement must not reach this run's first UPDATE.
        base.EDITAR_Limpar();
        qint32 semCodigo = 0;
        regrasConsultadas_.clear();
        caminhoDiario_.clear();
        // One date and one pair of rates for the whole run: the journal's lines say what the
        // statements write.
        const ValoresAtualizacao valores = ValoresDaAtualizacao();
        // Without the engine's watch, the journal reads every checked rule's products first.
        std::vector<RegraRegistrada> registradas;
        local = vGravar && AtualizacaoLocal(base);
        if (vGravar && gravarDiario) {
            diario =
                DiarioExecucao::Criar(PastaDosDiarios(), kOperacaoAtualizar, Plataforma::Atual().Agora());
            caminhoDiario_ = diario->Caminho();
            fimExecutado = diario->Tamanho();
            lerAntes = !local;
        }
        const int marcados = QuantidadeMarcados();
        // The conditions of the rules that ran, for the count of distinct products at the end.
        QStringList condicoesExecutadas;
        qint64 distintosConhecidos = -1;  // known from a local file's run itself
        // A count on a local file reads the products' row numbers: the distinct products come
        // from them, with no second reading of every rule.
        const bool contagemLocal = !vGravar && AtualizacaoLocal(base);
        std::unordered_set<qint64> contados;
        if (local) {
            // The whole run in one transaction (execucao_regra.h): the rules are read, then the
            // products written; item texts and counts come after the commit.
            std::vector<RegraExecucao> regras;
            std::vector<int> itens;
            for (int item = 0; item < lstTabelas.Quantidade(); ++item) {
                if (!lstTabelas.Marcado(item)) continue;
                const QString texto = lstTabelas.Texto(item);
                regras.push_back(
                    RegraDeExecucao(base, CodigoDoItem(texto), PalavrasChaveDoItem(texto), texto));
                itens.push_back(item);
            }
            const ResultadoAtualizacao resultado = AtualizarLocal(
                base, regras, valores, diario.get(),
                [&](FaseAtualizacao fase, qint64 feitos, qint64 totalFase) {
                    if (fase == FaseAtualizacao::Lendo) {
                        // The products are read once for all the rules: the bar shows how far.
                        const int valor =
                            totalFase > 0 ? static_cast<int>(controles_.pgbMaximo * feitos / totalFase) : 0;
                        DefinirAndamento(QStringLiteral("Lendo os produtos: %1%")
                                             .arg(totalFase > 0 ? 100 * feitos / totalFase : 0));
                        DefinirProgresso(controles_.pgbMaximo, valor);
                    } else {
                        DefinirAndamento({});  // the reading is over; the line above says what goes on
                        DefinirProgresso(controles_.pgbMaximo, controles_.pgbMaximo);
                        DefinirLabel2(
                            QStringLiteral("Gravando: %1 de %2 produtos").arg(feitos).arg(totalFase));
                    }
                    return PararAqui();
                });
            confirmado = !resultado.parada;
            if (resultado.parada) {
                // Rolled back: the journal keeps its header only.
                if (diario) diario->Cortar(fimExecutado);
            } else {
                distintosConhecidos = resultado.produtos;
                for (size_t regra = 0; regra < itens.size(); ++regra) {
                    condicoesExecutadas << regras[regra].condicao;
                    const ResultadoRegra& contagem = resultado.regras[regra];
                    total += contagem.quantidade;
                    semCodigo += contagem.semCodigo;
                    lstTabelas.DefinirTexto(itens[regra], lstTabelas.Texto(itens[regra]) +
                                                              QStringLiteral(" - ") +
                                                              QString::number(contagem.quantidade) +
                                                              QStringLiteral(" atualizado(s)"));
                }
            }
            DefinirProgresso(controles_.pgbMaximo, controles_.pgbMaximo);
            DefinirLabel2(TextoPronto());
        }
        if (lerAntes) {
            std::vector<RegraExecucao> regras;
            for (int item = 0; item < lstTabelas.Quantidade(); ++item) {
                if (!lstTabelas.Marcado(item)) continue;
                const QString texto = lstTabelas.Texto(item);
                regras.push_back(
                    RegraDeExecucao(base, CodigoDoItem(texto), PalavrasChaveDoItem(texto), texto));
            }
            registradas = RegistrarRegras(base, regras, valores, *diario, [this] { return PararAqui(); });
        }

        size_t marcado = 0;
        for (int item = 0; item < lstTabelas.Quantidade() && !local; ++item) {
            if (lstTabelas.Marcado(item)) {
                if (PararAqui()) break;
                // A rule the journal's reading did not reach (it stopped) changes nothing.
                if (lerAntes && marcado >= registradas.size()) break;
                const RegraRegistrada* registrada = lerAntes ? &registradas[marcado] : nullptr;
                if (registrada) fimExecutado = registrada->fimNoDiario;
                ++marcado;
                lstTabelas.DefinirItemAtual(item);
                const QString texto = lstTabelas.Texto(item);
                const QString condicao = CondicaoRegra(base, CodigoDoItem(texto), PalavrasChaveDoItem(texto));
                DefinirAndamento(QStringLiteral("Regra ") + QString::number(marcado) + QStringLiteral(" de ") +
                                 QString::number(marcados) + QStringLiteral(": ") + CodigoDoItem(texto) +
                                 QStringLiteral(" (") + QString::number(total) +
                                 (vGravar ? QStringLiteral(" produto(s) alterado(s) até agora)")
                                          : QStringLiteral(" produto(s) localizado(s) até agora)")));
                condicoesExecutadas << condicao;
                const ResultadoRegra regra = vGravar ? AtualizarRegra(base, condicao, valores, registrada)
                                             : contagemLocal ? ContarRegraLocal(base, condicao, contados)
                                                             : ContarRegra(base, condicao);
                if (!vGravar) regrasConsultadas_ << texto;
                total += regra.quantidade;
                semCodigo += regra.semCodigo;
                if (!vGravar) contagens_[static_cast<size_t>(item)] = regra.quantidade;
                lstTabelas.DefinirTexto(
                    item,
                    lstTabelas.Texto(item) + QStringLiteral(" - ") + QString::number(regra.quantidade) +
                        (vGravar ? QStringLiteral(" atualizado(s)") : QStringLiteral(" localizado(s)")));
            }
            DefinirProgresso(controles_.pgbMaximo, controles_.pgbValor + 1);
            if (bInterromper) break;
        }

        if (lerAntes) diario->Cortar(fimExecutado);
        DefinirAndamento({});
        // The rules' total counts a product once per rule that selects it; the closing message
        // adds how many distinct products that makes.
        QString distintos;
        if (total > 0) {
            // A local file's run knows the rows it changed; elsewhere the rules' products are
            // counted again, a product of several rules once.
            if (contagemLocal) distintosConhecidos = static_cast<qint64>(contados.size());
            const qint64 produtos = distintosConhecidos >= 0
                                        ? distintosConhecidos
                                        : ProdutosDistintos(base, condicoesExecutadas, vGravar);
            // Said only where some product counted more than once.
            if (produtos >= 0 && produtos < total) distintos = TextoDistintos(vGravar, total, produtos);
        }
        DefinirAmpulheta(false);
        // A count stopped on request changed nothing and has nothing to report.
        if (!bInterromper || vGravar) {
            const QString final =
                (bInterromper ? TextoAtualizacaoParada(total) : TextoFinal(vGravar, total)) + distintos +
                TextoSemCodigo(vGravar, semCodigo) + TextoDiario(caminhoDiario_);
            if (aoFinalizar)
                aoFinalizar(final);
            else
                Plataforma::Mensagem(final, Plataforma::Botoes::OK, Plataforma::Icone::Nenhum);
        }

        bProcessando = false;
        lstTabelas.DefinirHabilitada(true);
        // After a count the button is enabled even with no mark; after an update a click on the
        // list re-evaluates it.
        if (!vGravar) DefinirAtualizarHabilitado(true);
        bRecarregarLista = true;
        ultimaExecucao_ = bInterromper ? Execucao::Parada : Execucao::Concluida;
    } catch (const Plataforma::ProgramaEncerrado&) {
        throw;
    } catch (...) {
        controles_.andamento.clear();
        MostrarErroJanela(ErroEmAndamento(), QStringLiteral("Converte.pAtualizar"));
        try {
            // A local run rolled back: its journal keeps its header only.
            if (lerAntes || (local && diario && !confirmado)) diario->Cortar(fimExecutado);
        } catch (...) {
            // The journal keeps the lines of rules not run: more than changed, never less.
        }
        RestaurarAposGravacao();
        ultimaExecucao_ = Execucao::Interrompida;
    }
}

ValoresAtualizacao RotinasConverte::ValoresDaAtualizacao() const {
    return {AliquotaPIS(bHabilita9141), AliquotaCofins(bHabilita9141), Plataforma::Atual().Agora().date()};
}

// ---- The hidden file picker --------------------------------------------------------------------------

void RotinasConverte::imgAbrir_Click(int /*Index*/) {
    auto& plataforma = Plataforma::Atual();
    try {
        pLimparLista();
        Plataforma::DialogoArquivo dialogo;
        dialogo.titulo = QStringLiteral("Indique o local do arquivo com a lista dos NCMs.");
        dialogo.filtro = QStringLiteral("Arquivo TXT (*.txt)");
        if (controles_.txtBanco.trimmed().isEmpty()) {
            dialogo.pastaInicial = ValoresPrograma::DiretorioSistema;
            dialogo.nomeArquivo = QStringLiteral("ListaNCM.txt");
        } else {
            // The path chosen last time is offered again as it was stored.
            const QFileInfo anterior(controles_.txtBanco);
            dialogo.pastaInicial = anterior.path();
            dialogo.nomeArquivo = anterior.fileName();
        }
        const QString escolhido = plataforma.EscolherArquivo(dialogo);
        // A cancelled dialog returns nothing: nothing to record and nothing to complain about.
        if (!escolhido.isEmpty()) {
            if (Rotinas::ExisteArquivo(escolhido)) {
                controles_.txtBanco = escolhido;
                AvisarControles();
            } else {
                Plataforma::Mensagem(QStringLiteral("Arquivo Inválido!"), Plataforma::Botoes::OK,
                                     Plataforma::Icone::Critico);
            }
        }
    } catch (const Plataforma::ProgramaEncerrado&) {
        throw;
    } catch (...) {
        // Any failure skips to restoring the folder, silently.
    }
    // The dialog may have moved the current folder; go back, except from a network path.
    const QString inicial = ValoresPrograma::DiretorioInicial;
    if (!inicial.startsWith(QStringLiteral("//")) && !inicial.startsWith(QStringLiteral("\\\\")))
        plataforma.MudarPasta(inicial.isEmpty() ? QDir::rootPath() : inicial);
}

// ---- Statements and texts -------------------------------------------------------------------------

QString TextoConfirmacaoAtualizacao(int regras, std::optional<qint64> produtos) {
    const QString dupla = kQuebra + kQuebra;
    QString alcance = QStringLiteral("Serão alterados os produtos de ") + QString::number(regras) +
                      QStringLiteral(" regra(s) marcada(s) na lista");
    if (produtos)
        alcance += QStringLiteral(": ") + QString::number(*produtos) +
                   QStringLiteral(" produto(s), segundo a última consulta.");
    else
        alcance += QStringLiteral(".");
    return QStringLiteral(
               "As alterações que serão realizadas nos produtos dependem de informações que estão "
               "gravadas no cadastro dos seus produtos, como o NCM, a descrição do produto e a Situação "
               "Tributária de Saída de Pis/Cofins, e são de inteira responsabilidade da sua empresa.") +
           dupla +
           QStringLiteral(
               "Os produtos com os respectivo NCMs e palavras chaves na descrição e CST de Pis/Cofins "
               "Isentos serão atualizados com as alíquotas de 10% da alíquota padrão.") +
           dupla +
           QStringLiteral(
               "A Quintar se isenta de qualquer responsabilidade quanto as alterações que serão "
               "realizadas.") +
           dupla + alcance + dupla + QStringLiteral("Você deseja continuar?") + dupla +
           QStringLiteral("Clique em SIM para iniciar") + kQuebra +
           QStringLiteral("Clique em NÃO caso não concorde");
}

QString TextoFinal(bool vGravar, qint32 total) {
    const QString dupla = kQuebra + kQuebra;
    if (vGravar) {
        if (total < 1)
            return QStringLiteral("Operação finalizada.") + dupla +
                   QStringLiteral("Nenhum produto foi alterado.");
        return QStringLiteral("Operação finalizada.") + dupla + QString::number(total) +
               QStringLiteral(" produtos foram alterados.");
    }
    if (total < 1)
        return QStringLiteral("Consulta finalizada.") + dupla +
               QStringLiteral("Nenhum produto foi localizado para a alteração das alíquotas de Pis/Cofins.");
    return QStringLiteral("Consulta finalizada.") + dupla + QString::number(total) +
           QStringLiteral(
               " produto(s) foi(foram) localizado(s) para a alteração das alíquotas de Pis/Cofins.");
}

QString TextoSemCodigo(bool vGravar, qint32 semCodigo) {
    if (semCodigo < 1) return {};
    return kQuebra + kQuebra + QString::number(semCodigo) +
           (vGravar ? QStringLiteral(" produto(s) sem código não foi(foram) alterado(s).")
                    : QStringLiteral(" produto(s) sem código não será(ão) alterado(s) pela atualização."));
}

QString TextoAtualizacaoParada(qint32 total) {
    const QString dupla = kQuebra + kQuebra;
    const QString alterados = total < 1
                                  ? QStringLiteral("Nenhum produto foi alterado.")
                                  : QString::number(total) + QStringLiteral(" produtos foram alterados.");
    return QStringLiteral("Operação interrompida a pedido do usuário.") + dupla + alterados;
}

QString TextoPronto() {
    return QStringLiteral("Clique em Consultar ou Atualizar para atualizar os produtos.");
}

qint64 ProdutosDistintos(Camada_BaseDados& base, const QStringList& condicoes, bool comCodigo) {
    if (condicoes.isEmpty()) return 0;
    QString sql = QStringLiteral("SELECT COUNT(*) AS QUANTOS FROM TABELA_PRO WHERE (");
    for (qsizetype i = 0; i < condicoes.size(); ++i)
        sql += (i ? QStringLiteral(" OR (") : QStringLiteral("(")) + condicoes[i] + QStringLiteral(")");
    sql += QStringLiteral(")");
    // An update changes only the products that have a code.
    if (comCodigo) sql += QStringLiteral(" AND CODIGO IS NOT NULL");
    try {
        qint16 tempo = 270;
        auto registros = base.CONSULTA_Carregar(sql, false, true, tempo);
        qint64 quantos = -1;
        if (!registros->Eof()) {
            bool numero = false;
            quantos = registros->Valor(QStringLiteral("QUANTOS")).toLongLong(&numero);
            if (!numero) quantos = -1;
        }
        registros->Close();
        return quantos;
    } catch (const Plataforma::ProgramaEncerrado&) {
        throw;
    } catch (...) {
        // The figure is extra: the run's own result stands without it.
        return -1;
    }
}

QString TextoDistintos(bool vGravar, qint32 total, qint64 distintos) {
    const QString quebra = QStringLiteral("\r\n");
    const QString vezes = QString::number(total) +
                          (vGravar ? (total == 1 ? QStringLiteral(" alteração") : QStringLiteral(" alterações"))
                                   : (total == 1 ? QStringLiteral(" produto localizado")
                                                 : QStringLiteral(" produtos localizados")));
    return quebra + vezes + QStringLiteral(" em ") + QString::number(distintos) +
           (distintos == 1 ? QStringLiteral(" produto distinto.") : QStringLiteral(" produtos distintos."));
}

double AliquotaPIS(bool habilita9141) {
    return habilita9141 ? 0.165 : 0.065;
}
double AliquotaCofins(bool habilita9141) {
    return habilita9141 ? 0.76 : 0.3;
}
