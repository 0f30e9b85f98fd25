/*
 * Serves the local engine's server work for one open database. Every entry point takes its ODBC
 * connection from conexoes_ (a GrupoConexoes) by connect string. Descriptions of server tables are
 * cached in tabelas_ by connection and source. The password in senha_ seals and unseals the PWD of
 * stored connect strings. Fechar empties the table cache and then closes every connection; the
 * destructor calls it.
 */
#include "engine/odbc/servidor_banco.h"

#include "engine/constantes.h"
#include "engine/odbc/cadeia_conexao.h"
#include "engine/odbc/recordset_odbc.h"

namespace Motor::Odbc {

ServidorDoBanco::ServidorDoBanco(QString senhaBanco) : senha_(std::move(senhaBanco)) {}

ServidorDoBanco::~ServidorDoBanco() {
    Fechar();
}

// The cached descriptions go with the connections, so the next Tabela call reads the server again.
void ServidorDoBanco::Fechar() noexcept {
    tabelas_.clear();
    conexoes_.FecharTodas();
}

QString ServidorDoBanco::ConexaoParaGuardar(const QString& conexao, bool salvarSenha,
                                            const QByteArray& salArquivo) const {
    return Odbc::ConexaoParaGuardar(conexao, senha_, salArquivo, salvarSenha);
}

QString ServidorDoBanco::ConexaoParaUso(const QString& guardada) const {
    return ConexaoGuardadaParaUso(guardada, senha_);
}

QString ServidorDoBanco::Resselar(const QString& guardada, const QString& senhaAntiga,
                                  const QString& senhaNova) {
    // A stored string without a sealed password has nothing to reseal and comes back unchanged.
    if (!ConexaoCifrada(guardada)) return guardada;
    // Unsealing needs the old password; the clear string is sealed again with salvarSenha true,
    // since a sealed string already kept its password.
    const QString clara = ConexaoGuardadaParaUso(guardada, senhaAntiga);
    // The salt stays: it is the file's; only the key changes with the password.
    return Odbc::ConexaoParaGuardar(clara, senhaNova, SalDaConexao(guardada), true);
}

std::shared_ptr<const TabelaServidor> ServidorDoBanco::Tabela(const QString& conexao, const QString& origem,
                                                              bool reler) {
    // Key: the connection's text from TextoOdbcDaConexao, a newline, then the source upper-cased,
    // so dbo.Clientes and DBO.CLIENTES on one connection share one entry.
    const QString chave = TextoOdbcDaConexao(conexao) + QLatin1Char('\n') + origem.toUpper();
    if (!reler) {
        if (auto it = tabelas_.constFind(chave); it != tabelas_.constEnd()) return it.value();
    }
    auto c = conexoes_.Obter(conexao);
    if (reler) {
        // Refreshing a link reconnects: a server that was restarted or moved is found again.
        c->Fechar();
    }
    // A failed read throws out of LerTabelaServidor before the insert, so failures are never
    // cached. A reread replaces the entry, but recordsets holding the old shared_ptr keep the old
    // description.
    auto tabela = std::make_shared<const TabelaServidor>(LerTabelaServidor(*c, origem));
    tabelas_.insert(chave, tabela);
    return tabela;
}

std::vector<NomeServidor> ServidorDoBanco::TabelasDoServidor(const QString& conexao) {
    return ListarTabelasServidor(*conexoes_.Obter(conexao));
}

RecordsetPtr ServidorDoBanco::AbrirRecordset(const QString& conexao, const QString& nome, const QString& sql,
                                             int tipo, int opcoes, const QString& origemAtualizavel) {
    auto c = conexoes_.Obter(conexao);
    // Any tipo other than dbOpenSnapshot opens a dynaset. A snapshot ignores opcoes and
    // origemAtualizavel.
    if (tipo == dbOpenSnapshot) return AbrirInstantaneo(c, nome, sql, kTempoLimiteVinculos, true);
    std::shared_ptr<const TabelaServidor> tabela;
    // With no origemAtualizavel the dynaset gets a null table. A cached description is reused
    // here, never reread.
    if (!origemAtualizavel.isEmpty()) tabela = Tabela(conexao, origemAtualizavel);
    return AbrirDynaset(c, nome, sql, std::move(tabela), opcoes, kTempoLimiteVinculos);
}

long ServidorDoBanco::Executar(const QString& conexao, const QString& sql) {
    const ResultadoLote r = conexoes_.Obter(conexao)->Executar(sql, kTempoLimiteVinculos, nullptr, false);
    // A negative count from the server becomes 0, so the caller always gets zero or more.
    return r.registrosAfetados < 0 ? 0 : r.registrosAfetados;
}

RecordsetPtr ServidorDoBanco::AbrirPassagem(const QString& conexao, const QString& nome, const QString& sql,
                                            int tempoLimite, bool retornaRegistros) {
    return AbrirInstantaneo(conexoes_.Obter(conexao), nome, sql, tempoLimite, retornaRegistros);
}

long ServidorDoBanco::ExecutarPassagem(const QString& conexao, const QString& sql, int tempoLimite) {
    // A pass-through batch leaves the shared session as it found it (Conexao::ExecutarLote).
    const ResultadoLote r = conexoes_.Obter(conexao)->ExecutarLote(sql, tempoLimite, false);
    // Same as Executar: a negative count gives 0.
    return r.registrosAfetados < 0 ? 0 : r.registrosAfetados;
}

}  // namespace Motor::Odbc
