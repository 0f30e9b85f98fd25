/*
 * Ties a local database file to the ODBC server path: links are created, re-read, redefined and
 * removed in the catalog, statements naming links are routed to their data source, and
 * pass-through query definitions are opened, run and saved. Connect strings go through
 * ConexaoParaGuardar before they are stored and through ConexaoParaUso before any server call.
 * Catalog writes run in one Ddl transaction that is confirmed before the schema is invalidated.
 * Each change then clears the server's cached "has links" flag, so that TemVinculos reads the
 * catalog again. A statement is routed in this order: TemVinculos, LerTabelas, Decidir, then
 * TrocarNomes and the server.
 */
#include "engine/local/vinculos_odbc.h"

#include "engine/constantes.h"
#include "engine/local/banco_local.h"
#include "engine/local/conexao_sqlite.h"
#include "engine/local/erros_sqlite.h"
#include "engine/local/tabelas_instrucao.h"
#include "engine/odbc/cadeia_conexao.h"
#include "engine/odbc/servidor_banco.h"

#include <mutex>

namespace Motor::Local::Vinculos {

namespace {

// A connect string the engine cannot use ("Could not find installable ISAM").
constexpr long kErroIsam = 3170;

// Catalog property that holds the file's salt, stored as base64 text.
const QString kPropriedadeSal = QStringLiteral("odbc_sal");

// Every use of the server goes through here, so the failure receiver is in place before the first
// server call; std::call_once installs it once per process, whichever database asks first, even
// across threads.
Odbc::ServidorDoBanco& Servidor(BancoLocal& banco) {
    // Failures of the server path fill the engine's error list with every record of the driver.
    static std::once_flag instalado;
    std::call_once(instalado, [] {
        Odbc::DefinirReceptorFalhas(
            [](const std::vector<RegistroErro>& registros) { RegistrarRegistros(registros); });
    });
    return banco.ServidorOdbc();
}

// The file's salt for sealed connect strings: made once, kept in the catalog.
QByteArray SalDoArquivo(BancoLocal& banco) {
    // A missing property reads as an empty string, decodes to an empty array, and leads to a new
    // salt being stored. Criar, Redefinir and GravarPassagem reach this inside their Ddl
    // transaction, so a first salt is written together with the link or query.
    Catalogo& catalogo = banco.CatalogoDoBanco();
    const QByteArray guardado =
        QByteArray::fromBase64(catalogo.Propriedade(kPropriedadeSal).toString().toLatin1());
    if (!guardado.isEmpty()) return guardado;
    const QByteArray novo = Odbc::NovoSal();
    catalogo.DefinirPropriedade(kPropriedadeSal, QString::fromLatin1(novo.toBase64()));
    return novo;
}

// A blank or all-space origem falls back to the link's name: origem "  " with nome "Clientes"
// gives "Clientes".
QString Origem(const DefinicaoVinculo& vinculo) {
    return vinculo.origem.trimmed().isEmpty() ? vinculo.nome : vinculo.origem.trimmed();
}

// The columns and keys of the server table, as the catalog keeps them for the link.
void GravarEstrutura(Catalogo& catalogo, const QString& nome, const Odbc::TabelaServidor& tabela) {
    std::vector<DefinicaoCampo> campos;
    int posicao = 0;
    for (const auto& coluna : tabela.colunas) {
        DefinicaoCampo campo;
        campo.nome = coluna.nome;
        campo.tipo = coluna.tipoMotor;
        campo.tamanho = coluna.tamanhoMotor;
        campo.atributos = coluna.atributosMotor;
        // The server's defaults are its own expressions; the link shows none, as the engine always did.
        campo.permiteVazio = coluna.tipoMotor == dbText || coluna.tipoMotor == dbMemo;
        // A column the server reports as not nullable becomes a required field.
        campo.obrigatorio = !coluna.anulavel;
        // Positions follow the server's column order: 0, 1, 2, and so on.
        campo.posicao = posicao++;
        campos.push_back(std::move(campo));
    }
    // The name's earlier structure is removed before the new columns are written, so a re-read
    // does not keep columns the server no longer has.
    catalogo.RemoverTabela(nome);
    catalogo.GravarCampos(nome, campos);
    for (const auto& indice : tabela.indices) {
        DefinicaoIndice definicao;
        definicao.nome = indice.nome;
        definicao.primario = indice.primario;
        definicao.unico = indice.unico;
        // Only a primary index is marked required; a unique one is not.
        definicao.obrigatorio = indice.primario;
        definicao.campos = indice.campos;
        catalogo.GravarIndice(nome, definicao);
    }
}

// A statement's destination. conexao and nomes are filled only for Servidor; conexao is already in
// clear form, and nomes feeds TrocarNomes.
struct Rota {
    enum class Tipo { Local, Servidor, Misturado } tipo = Tipo::Local;
    QString conexao;                                 // clear
    std::vector<std::pair<QString, QString>> nomes;  // link name -> source name
};

// True when the file has links; read once per open and kept until the links change here.
bool TemVinculos(BancoLocal& banco) {
    Odbc::ServidorDoBanco& servidor = Servidor(banco);
    // An empty optional means "not known yet", so the catalog is read once. Every change made in
    // this file resets it with DefinirTemVinculos(std::nullopt).
    if (!servidor.TemVinculos()) servidor.DefinirTemVinculos(!banco.CatalogoDoBanco().Vinculos().empty());
    return *servidor.TemVinculos();
}

// Local returns the default route and Misturado returns one without a connection. Only a
// single-source route opens the engine's stored connect string and lists the tables that are
// links, each paired with its source name.
Rota Decidir(BancoLocal& banco, const QStringList& tabelas) {
    Rota rota;
    // The engine's own decision (cached per table): local, links to one source, or a mix. Sealing
    // is deterministic per file, so links to one source store one connect string.
    const BancoLocal::Rota doMotor = banco.RotaDaInstrucao(tabelas);
    if (doMotor.tipo == BancoLocal::Rota::Tipo::Local) return rota;
    if (doMotor.tipo == BancoLocal::Rota::Tipo::Misturado) {
        rota.tipo = Rota::Tipo::Misturado;
        return rota;
    }
    Catalogo& catalogo = banco.CatalogoDoBanco();
    rota.tipo = Rota::Tipo::Servidor;
    rota.conexao = Servidor(banco).ConexaoParaUso(doMotor.conexao);
    for (const QString& tabela : tabelas)
        if (const auto vinculo = catalogo.Vinculo(tabela)) rota.nomes.emplace_back(tabela, Origem(*vinculo));
    return rota;
}

// Used when one statement reaches more than one destination, which the server path cannot run.
[[noreturn]] void RecusarMistura() {
    Falhar(Erro::OperacaoInvalida,
           QStringLiteral(
               "Operação inválida: a instrução mistura tabelas locais e tabelas vinculadas, ou tabelas "
               "vinculadas a fontes de dados diferentes."));
}

// Needs an open database that was not opened read-only.
void ExigirGravavel(BancoLocal& banco) {
    banco.ExigirAberto();
    if (banco.SomenteLeitura()) Falhar(Erro::SomenteLeitura);
}

}  // namespace

// The server table is read before the transaction opens, so an unreachable server or a missing
// table fails with nothing written. The clear string is sent to the server; the trimmed one is
// sealed, with the password kept only when dbAttachSavePWD is set.
void Criar(BancoLocal& banco, const QString& nome, const QString& conexao, const QString& origem,
           long atributos) {
    ExigirGravavel(banco);
    const QString nomeLimpo = nome.trimmed();
    if (nomeLimpo.isEmpty()) Falhar(Erro::OperacaoInvalida);
    Catalogo& catalogo = banco.CatalogoDoBanco();
    // A name is taken if it belongs to either a local table or a link.
    if (catalogo.ExisteTabelaLocal(nomeLimpo) || catalogo.Vinculo(nomeLimpo)) Falhar(Erro::TabelaJaExiste);
    if (!Odbc::ConexaoOdbc(conexao))
        Falhar(kErroIsam, QStringLiteral("Não foi possível encontrar o ISAM instalável."));
    const QString fonte = origem.trimmed().isEmpty() ? nomeLimpo : origem.trimmed();
    const auto tabela = Servidor(banco).Tabela(conexao, fonte, true);

    ConexaoSqlite::Transacao transacao(banco.Conexao(), Situacao::Ddl);
    const QString guardada = ConexaoParaGuardar(banco, conexao.trimmed(), (atributos & dbAttachSavePWD) != 0);
    catalogo.GravarVinculo({nomeLimpo, guardada, fonte, atributos});
    GravarEstrutura(catalogo, nomeLimpo, *tabela);
    transacao.Confirmar();
    banco.InvalidarEsquema();
    Servidor(banco).DefinirTemVinculos(std::nullopt);
}

// Only an open file is required, not a writable one. A read-only file still reconnects and reads
// the server table, then returns before anything is written.
void Atualizar(BancoLocal& banco, const QString& nome) {
    banco.ExigirAberto();
    Catalogo& catalogo = banco.CatalogoDoBanco();
    const auto vinculo = catalogo.Vinculo(nome);
    // A local table of that name gives OperacaoInvalida; a name that matches nothing gives
    // ItemNaoEncontrado.
    if (!vinculo) Falhar(catalogo.ExisteTabelaLocal(nome) ? Erro::OperacaoInvalida : Erro::ItemNaoEncontrado);
    const QString clara = Servidor(banco).ConexaoParaUso(vinculo->conexao);
    const auto tabela = Servidor(banco).Tabela(clara, Origem(*vinculo), true);
    if (banco.SomenteLeitura()) return;  // nothing to write; the link was checked
    ConexaoSqlite::Transacao transacao(banco.Conexao(), Situacao::Ddl);
    // Written under the name as the catalog stores it, not as the caller spelled it.
    GravarEstrutura(catalogo, vinculo->nome, *tabela);
    transacao.Confirmar();
    banco.InvalidarEsquema();
    Servidor(banco).DefinirTemVinculos(std::nullopt);
}

// The server is not contacted and the stored columns stay as they are. A blank origem points the
// link at a table named like the link.
void Redefinir(BancoLocal& banco, const QString& nome, const QString& conexao, const QString& origem,
               long atributos) {
    ExigirGravavel(banco);
    Catalogo& catalogo = banco.CatalogoDoBanco();
    const auto vinculo = catalogo.Vinculo(nome);
    if (!vinculo) Falhar(Erro::ItemNaoEncontrado);
    if (!Odbc::ConexaoOdbc(conexao))
        Falhar(kErroIsam, QStringLiteral("Não foi possível encontrar o ISAM instalável."));
    ConexaoSqlite::Transacao transacao(banco.Conexao(), Situacao::Ddl);
    const QString guardada = ConexaoParaGuardar(banco, conexao.trimmed(), (atributos & dbAttachSavePWD) != 0);
    catalogo.GravarVinculo(
        {vinculo->nome, guardada, origem.trimmed().isEmpty() ? vinculo->nome : origem.trimmed(), atributos});
    transacao.Confirmar();
    banco.InvalidarEsquema();
    Servidor(banco).DefinirTemVinculos(std::nullopt);
}

void Remover(BancoLocal& banco, const QString& nome) {
    ExigirGravavel(banco);
    Catalogo& catalogo = banco.CatalogoDoBanco();
    const auto vinculo = catalogo.Vinculo(nome);
    if (!vinculo) Falhar(Erro::ItemNaoEncontrado);
    ConexaoSqlite::Transacao transacao(banco.Conexao(), Situacao::Ddl);
    // The columns and keys go first, then the link entry, both in the same transaction.
    catalogo.RemoverTabela(vinculo->nome);
    catalogo.RemoverVinculo(vinculo->nome);
    transacao.Confirmar();
    banco.InvalidarEsquema();
    Servidor(banco).DefinirTemVinculos(std::nullopt);
}

QString Conexao(BancoLocal& banco, const QString& nome) {
    banco.ExigirAberto();
    const auto vinculo = banco.CatalogoDoBanco().Vinculo(nome);
    // A name that is not a link gives an empty string instead of an error.
    if (!vinculo) return {};
    return Servidor(banco).ConexaoParaUso(vinculo->conexao);
}

QString ConexaoParaGuardar(BancoLocal& banco, const QString& conexao, bool salvarSenha) {
    // A string that is not ODBC is returned unchanged, with no trimming. The salt is only read, or
    // created, when the password is kept; otherwise an empty one is passed.
    if (!Odbc::ConexaoOdbc(conexao)) return conexao;
    const QByteArray sal = salvarSenha ? SalDoArquivo(banco) : QByteArray();
    return Servidor(banco).ConexaoParaGuardar(conexao, salvarSenha, sal);
}

QString ConexaoParaUso(BancoLocal& banco, const QString& guardada) {
    return Servidor(banco).ConexaoParaUso(guardada);
}

std::optional<RecordsetPtr> AbrirSeVinculado(BancoLocal& banco, const QString& nome, const QString& sql,
                                             const std::vector<Token>& tokens, int tipo, int opcoes) {
    banco.ExigirAberto();
    // The cheap check comes first: a file without links returns nullopt before the tokens are
    // analysed.
    if (!TemVinculos(banco)) return std::nullopt;
    const TabelasDaInstrucao analise = LerTabelas(tokens);
    if (analise.nomes.isEmpty()) return std::nullopt;
    const Rota rota = Decidir(banco, analise.nomes);
    if (rota.tipo == Rota::Tipo::Local) return std::nullopt;
    if (rota.tipo == Rota::Tipo::Misturado) RecusarMistura();
    // A table-type open and any non-SELECT statement are refused on a link.
    if (tipo == dbOpenTable || !analise.select) Falhar(Erro::OperacaoInvalida);
    // Type 0 means dynaset, so 0 becomes dbOpenDynaset.
    const int tipoFinal = tipo == 0 ? dbOpenDynaset : tipo;
    const QString sqlServidor = TrocarNomes(sql, tokens, analise, rota.nomes);
    // A dynaset writes back only to the one table it reads, without joins or grouping.
    const QString origem = tipoFinal == dbOpenDynaset && !analise.somenteLeitura && rota.nomes.size() == 1
                               ? rota.nomes.front().second
                               : QString();
    return Servidor(banco).AbrirRecordset(rota.conexao, nome, sqlServidor, tipoFinal, opcoes, origem);
}

// registrosAfetados is written only when true is returned.
bool ExecutarSeVinculado(BancoLocal& banco, const QString& sql, const std::vector<Token>& tokens,
                         long& registrosAfetados) {
    banco.ExigirAberto();
    if (!TemVinculos(banco)) return false;
    const TabelasDaInstrucao analise = LerTabelas(tokens);
    if (analise.nomes.isEmpty()) return false;
    const Rota rota = Decidir(banco, analise.nomes);
    if (rota.tipo == Rota::Tipo::Local) return false;
    if (rota.tipo == Rota::Tipo::Misturado) RecusarMistura();
    if (analise.select) Falhar(Erro::SelectEmExecute);
    // The server's statement would not be undone with the local transaction.
    banco.ExigirForaDeTransacao();
    registrosAfetados = Servidor(banco).Executar(rota.conexao, TrocarNomes(sql, tokens, analise, rota.nomes));
    return true;
}

// Opens "SELECT * FROM " followed by the source name, inserted as it stands. Only a dynaset gets
// the source name for write-back; a snapshot gets an empty one.
RecordsetPtr AbrirVinculo(BancoLocal& banco, const QString& nome, int tipo, int opcoes) {
    banco.ExigirAberto();
    const auto vinculo = banco.CatalogoDoBanco().Vinculo(nome);
    if (!vinculo) Falhar(Erro::ObjetoNaoEncontrado);
    if (tipo == dbOpenTable) Falhar(Erro::OperacaoInvalida);
    const int tipoFinal = tipo == 0 ? dbOpenDynaset : tipo;
    const QString clara = Servidor(banco).ConexaoParaUso(vinculo->conexao);
    const QString origem = Origem(*vinculo);
    return Servidor(banco).AbrirRecordset(clara, nome, QStringLiteral("SELECT * FROM ") + origem, tipoFinal,
                                          opcoes, tipoFinal == dbOpenDynaset ? origem : QString());
}

// No transaction check here, unlike ExecutarPassagem.
RecordsetPtr AbrirPassagem(BancoLocal& banco, const DefinicaoConsulta& consulta, const QString& nome) {
    banco.ExigirAberto();
    const QString clara = Servidor(banco).ConexaoParaUso(consulta.conexao);
    return Servidor(banco).AbrirPassagem(clara, nome, consulta.sql, consulta.tempoLimite,
                                         consulta.retornaRegistros);
}

long ExecutarPassagem(BancoLocal& banco, const DefinicaoConsulta& consulta) {
    banco.ExigirAberto();
    banco.ExigirForaDeTransacao();
    const QString clara = Servidor(banco).ConexaoParaUso(consulta.conexao);
    return Servidor(banco).ExecutarPassagem(clara, consulta.sql, consulta.tempoLimite);
}

// consulta is taken by value, so sealing its connect string leaves the caller's copy untouched.
// The password is always kept for pass-through definitions.
void GravarPassagem(BancoLocal& banco, DefinicaoConsulta consulta) {
    ExigirGravavel(banco);
    ConexaoSqlite::Transacao transacao(banco.Conexao(), Situacao::Ddl);
    consulta.conexao = ConexaoParaGuardar(banco, consulta.conexao, true);
    banco.CatalogoDoBanco().GravarConsulta(consulta);
    transacao.Confirmar();
    banco.InvalidarEsquema();
    Servidor(banco).DefinirTemVinculos(std::nullopt);
}

// Every link and query has its string resealed from the old password to the new one. Strings that
// come back unchanged are not rewritten. Afterwards, the server is given the new password for
// later ConexaoParaUso calls.
void Resselar(BancoLocal& banco, const QString& senhaAntiga, const QString& senhaNova) {
    Catalogo& catalogo = banco.CatalogoDoBanco();
    for (auto vinculo : catalogo.Vinculos()) {
        const QString nova = Odbc::ServidorDoBanco::Resselar(vinculo.conexao, senhaAntiga, senhaNova);
        if (nova == vinculo.conexao) continue;
        vinculo.conexao = nova;
        catalogo.GravarVinculo(vinculo);
    }
    for (auto consulta : catalogo.Consultas()) {
        const QString nova = Odbc::ServidorDoBanco::Resselar(consulta.conexao, senhaAntiga, senhaNova);
        if (nova == consulta.conexao) continue;
        consulta.conexao = nova;
        catalogo.GravarConsulta(consulta);
    }
    Servidor(banco).DefinirSenhaBanco(senhaNova);
}

}  // namespace Motor::Local::Vinculos
