#include "engine/local/esquema/reconstrucao_tabela.h"

#include "engine/constantes.h"
#include "engine/local/conexao_sqlite.h"
#include "engine/local/erros_sqlite.h"

namespace Motor::Local {

namespace {

const DefinicaoCampo* CampoPorNome(const std::vector<DefinicaoCampo>& campos, const QString& nome) {
    for (const DefinicaoCampo& campo : campos)
        if (campo.nome.compare(nome, Qt::CaseInsensitive) == 0) return &campo;
    return nullptr;
}

// True when the stored values of the old column are already values of the new one: same type (a
// text no shorter), a text becoming a memo, a whole number or a floating one widening.
bool ValoresServemComoEstao(const DefinicaoCampo& antigo, const DefinicaoCampo& novo) {
    if (antigo.tipo == novo.tipo) return novo.tipo != dbText || novo.tamanho >= antigo.tamanho;
    if (antigo.tipo == dbText && novo.tipo == dbMemo) return true;
    const auto ordemInteiro = [](int tipo) {
        switch (tipo) {
            case dbByte:
                return 1;
            case dbInteger:
                return 2;
            case dbLong:
                return 3;
            default:
                return 0;
        }
    };
    if (ordemInteiro(antigo.tipo) > 0 && ordemInteiro(novo.tipo) > 0)
        return ordemInteiro(novo.tipo) >= ordemInteiro(antigo.tipo);
    return antigo.tipo == dbSingle && novo.tipo == dbDouble;
}

// A name for the table being built that nothing in the file uses.
QString NomeTemporario(ConexaoSqlite& conexao, const QString& tabela) {
    return NomeSqliteLivre(conexao, QStringLiteral("velmo_reconstrucao_") + tabela);
}

bool ExisteSequencia(ConexaoSqlite& conexao) {
    return conexao
               .ValorUnico(
                   QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'sqlite_sequence'"))
               .toInt() > 0;
}

}  // namespace

QString SqlCriarIndice(const QString& tabela, const DefinicaoIndice& indice) {
    QString colunas;
    for (const QString& nomeCampo : indice.campos) {
        const bool descendente = nomeCampo.startsWith(QLatin1Char('-'));
        const QString limpo =
            descendente || nomeCampo.startsWith(QLatin1Char('+')) ? nomeCampo.mid(1) : nomeCampo;
        if (!colunas.isEmpty()) colunas += QStringLiteral(", ");
        colunas += IdentificadorSql(limpo) + (descendente ? QStringLiteral(" DESC") : QString());
    }
    return QStringLiteral("CREATE ") +
           (indice.unico || indice.primario ? QStringLiteral("UNIQUE ") : QString()) +
           QStringLiteral("INDEX ") + IdentificadorSql(indice.nomeSqlite) + QStringLiteral(" ON ") +
           IdentificadorSql(tabela) + QStringLiteral(" (") + colunas + QLatin1Char(')');
}

void ReconstruirTabela(ConexaoSqlite& conexao, Catalogo& catalogo, const QString& tabela,
                       const std::vector<ColunaReconstruida>& colunas,
                       const std::vector<DefinicaoIndice>& indices) {
    if (colunas.empty()) Falhar(Erro::CampoParteDeIndice);
    const std::vector<DefinicaoCampo> antigos = catalogo.Campos(tabela);
    const QString temporaria = NomeTemporario(conexao, tabela);

    std::vector<DefinicaoCampo> novos;
    int contador = -1;
    QString definicao;
    for (const ColunaReconstruida& coluna : colunas) {
        DefinicaoCampo campo = coluna.campo;
        campo.posicao = static_cast<int>(novos.size());
        if (campo.Contador()) {
            if (contador >= 0) Falhar(Erro::SintaxeAlterTable);  // one counter per table
            contador = campo.posicao;
        }
        if (!definicao.isEmpty()) definicao += QStringLiteral(", ");
        definicao += DefinicaoSqliteDaColuna(campo, campo.Contador());
        novos.push_back(campo);
    }
    conexao.ExecutarScript(QStringLiteral("CREATE TABLE ") + IdentificadorSql(temporaria) +
                               QStringLiteral(" (") + definicao + QLatin1Char(')'),
                           Situacao::Ddl, TipoInstrucao::AlterTable);

    // The rows, each keeping its rowid: through the counter when the new table has one (it is the
    // rowid there), else given explicitly.
    QStringList destinos;
    QStringList expressoes;
    if (contador < 0) {
        destinos << QStringLiteral("_rowid_");
        expressoes << QStringLiteral("_rowid_");
    }
    for (size_t i = 0; i < colunas.size(); ++i) {
        const DefinicaoCampo& novo = novos[i];
        destinos << IdentificadorSql(novo.nome);
        const DefinicaoCampo* antigo =
            colunas[i].origem.isEmpty() ? nullptr : CampoPorNome(antigos, colunas[i].origem);
        if (!antigo) {
            // A new column: empty in the rows there were (a Yes/No field holds No, a required one its
            // default); a new counter numbers them by their rowids.
            const QString padrao = LiteralSqliteDoPadrao(novo.padrao, novo.tipo);
            if (novo.Contador())
                expressoes << QStringLiteral("_rowid_");
            else if (novo.obrigatorio && !padrao.isEmpty())
                expressoes << padrao;  // required: the default fills it
            else
                expressoes << (novo.tipo == dbBoolean ? QStringLiteral("0") : QStringLiteral("NULL"));
            continue;
        }
        const QString valor = IdentificadorSql(antigo->nome);
        if (ValoresServemComoEstao(*antigo, novo)) {
            expressoes << valor;
        } else {
            // Converted and checked as a statement writing the new column would be (3163 for a text
            // too long, 3464 for a value of another kind, 3349 for a number out of range).
            expressoes
                << QStringLiteral("velmo_gravar(%1,%2,%3,1)").arg(valor).arg(novo.tipo).arg(novo.tamanho);
        }
    }
    conexao.ExecutarScript(QStringLiteral("INSERT INTO ") + IdentificadorSql(temporaria) +
                               QStringLiteral(" (") + destinos.join(QStringLiteral(", ")) +
                               QStringLiteral(") SELECT ") + expressoes.join(QStringLiteral(", ")) +
                               QStringLiteral(" FROM ") + IdentificadorSql(tabela),
                           Situacao::Ddl, TipoInstrucao::AlterTable);

    // The counter goes on from the highest number ever given, deleted rows included.
    QVariant sequencia;
    if (contador >= 0 && ExisteSequencia(conexao))
        sequencia = conexao.ValorUnico(
            QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?1 COLLATE NOCASE"), {tabela});

    conexao.ExecutarScript(QStringLiteral("DROP TABLE ") + IdentificadorSql(tabela), Situacao::Ddl,
                           TipoInstrucao::AlterTable);
    conexao.ExecutarScript(QStringLiteral("ALTER TABLE ") + IdentificadorSql(temporaria) +
                               QStringLiteral(" RENAME TO ") + IdentificadorSql(tabela),
                           Situacao::Ddl, TipoInstrucao::AlterTable);
    if (contador >= 0 && !sequencia.isNull()) {
        const long long anterior = sequencia.toLongLong();
        if (conexao.Executar(QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?2) WHERE name = ?1"),
                             {tabela, anterior}, Situacao::Ddl) == 0)
            conexao.Executar(QStringLiteral("INSERT INTO sqlite_sequence(name, seq) VALUES (?1, ?2)"),
                             {tabela, anterior}, Situacao::Ddl);
    }

    catalogo.RemoverTabela(tabela);
    catalogo.GravarCampos(tabela, novos);
    for (DefinicaoIndice indice : indices) {
        if (indice.primario) indice.unico = true;
        if (indice.nomeSqlite.isEmpty())
            indice.nomeSqlite = catalogo.NovoNomeIndiceSqlite(tabela, indice.nome);
        conexao.ExecutarScript(SqlCriarIndice(tabela, indice), Situacao::Ddl, TipoInstrucao::AlterTable);
        catalogo.GravarIndice(tabela, indice);
    }
}

}  // namespace Motor::Local
