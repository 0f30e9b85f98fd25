// Statements, detail texts and tolerated errors of the queued schema operations, for both dialects.

#include "dblayer/estrutura/instrucoes.h"

#include "engine/constantes.h"
#include "engine/descricoes.h"
#include "engine/erro.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>

namespace Estrutura {

namespace {

// Line break of the detail texts and of the SQL Server batch that swaps a default value.
const QString kCrLf = QStringLiteral("\r\n");
const QString kTab = QStringLiteral("\t");

// The yes/no words of the detail texts.
QString SimNao(bool valor) {
    return valor ? QStringLiteral("Sim") : QStringLiteral("Não");
}

// The default value as written in SQL: between apostrophes for a text field. Apostrophes inside
// are left as the caller wrote them (a caller may pass them already doubled).
// On SQL Server a text is an N'...' literal, so that the server keeps every character.
QString ValorSql(const Camada_BaseDados_Estrutura& r, bool sqlServer) {
    // Example: a text field with value abc gives N'abc' on SQL Server and 'abc' in Access. A value
    // of a field that is not text goes as written, so 0 stays 0.
    const QString abre = sqlServer ? QStringLiteral("N'") : QStringLiteral("'");
    return r.CampoTexto ? abre + r.ValorPadrao + QStringLiteral("'") : r.ValorPadrao;
}

// Builds a statement step. The action is not set here, so it keeps Passo's default.
Passo Comando(const QString& instrucao) {
    Passo passo;
    passo.instrucao = instrucao;
    return passo;
}

// Builds a step done through the engine's object model, used only for Access: the table, the field
// or index inside it, and the new name or value.
Passo ModeloObjetos(Passo::Acao acao, const QString& tabela, const QString& objeto, const QString& valor) {
    Passo passo;
    passo.acao = acao;
    passo.tabela = tabela;
    passo.objeto = objeto;
    passo.valor = valor;
    return passo;
}

// SQL Server keeps a field's default value in a constraint named after the table and the field.
QString NomeRestricaoPadrao(const Camada_BaseDados_Estrutura& r) {
    // Example: table Clientes and field Nome give VP_Clientes_Nome. A field drop and a default
    // change both build this name, so both reach the same constraint.
    return QStringLiteral("VP_") + r.Tabela + QStringLiteral("_") + r.Campo;
}
QString RestricaoPadrao(const Camada_BaseDados_Estrutura& r) {
    // Any ] in the name is doubled so the bracketed identifier stays whole: VP_a]b becomes
    // [VP_a]]b].
    return QStringLiteral("[") + NomeRestricaoPadrao(r).replace(QLatin1Char(']'), QStringLiteral("]]")) +
           QStringLiteral("]");
}

// A field or index of a table as SP_RENAME reads it: "T.[C]", the part after the point always
// between brackets.
QString NomeComTabela(const QString& tabela, const QString& objeto) {
    // Brackets are added only when NomeServidor's result does not already start with one.
    const QString nome = NomeServidor(objeto);
    return NomeServidor(tabela) + QStringLiteral(".") +
           (nome.startsWith(QLatin1Char('[')) ? nome : QStringLiteral("[") + nome + QStringLiteral("]"));
}

// The fields of an index, each name as the server reads it; an ASC or DESC after a name stays.
QString CamposDoIndice(const QString& campos) {
    QStringList nomes;
    // Names are split at every comma. Unlike DividirDefinicoes, this split ignores parentheses.
    for (const QString& item : campos.split(QLatin1Char(','))) {
        QString nome = item.trimmed();
        QString ordem;
        // Each suffix is checked in turn, and the suffix keeps the caller's case. Example: "Nome
        // desc" gives the name "Nome" and the order " desc", leading blank included. NomeServidor
        // only sees the name.
        for (const QString& palavra : {QStringLiteral(" ASC"), QStringLiteral(" DESC")}) {
            if (nome.endsWith(palavra, Qt::CaseInsensitive)) {
                ordem = nome.right(palavra.size());
                nome = nome.left(nome.size() - palavra.size()).trimmed();
            }
        }
        nomes << NomeServidor(nome) + ordem;
    }
    return nomes.join(QLatin1Char(','));
}

// The field definitions of a field list: split at the commas that are not inside parentheses, so
// that a size with a scale ("DECIMAL(10,2)") stays with its field.
QStringList DividirDefinicoes(const QString& campos) {
    QStringList definicoes;
    QString atual;
    int profundidade = 0;
    // Example: "A TEXT(10), B DECIMAL(10,2)" reaches depth 1 inside each pair of parentheses. Only
    // the comma after (10) splits, giving "A TEXT(10)" and " B DECIMAL(10,2)"; the blanks are left
    // for the caller to trim.
    for (const QChar c : campos) {
        if (c == QLatin1Char('(')) ++profundidade;
        // A stray ) at depth 0 stays as text and never drives the depth below zero, so later
        // commas still split.
        if (c == QLatin1Char(')') && profundidade > 0) --profundidade;
        if (c == QLatin1Char(',') && profundidade == 0) {
            definicoes << atual;
            atual.clear();
        } else {
            atual += c;
        }
    }
    // The last definition is appended after the loop, so an empty list gives one empty string.
    definicoes << atual;
    return definicoes;
}

std::vector<Passo> PassosTabela(const Camada_BaseDados_Estrutura& r, bool sqlServer) {
    const QString& t = r.Tabela;
    switch (r.TipoOperacao) {
        case 0: {
            // Access takes the field list as queued. On SQL Server each definition is trimmed and
            // its type translated by TrocarTipoCampo.
            if (!sqlServer)
                return {
                    Comando(QStringLiteral("CREATE TABLE ") + t + "(" + r.CamposSeparadosPorVirgula + ")")};
            QStringList campos;
            for (const QString& campo : DividirDefinicoes(r.CamposSeparadosPorVirgula))
                campos << TrocarTipoCampo(campo.trimmed());
            return {Comando(QStringLiteral("CREATE TABLE ") + NomeServidor(t) + "(" +
                            campos.join(QLatin1Char(',')) + ")")};
        }
        case 1:
            return {Comando(QStringLiteral("DROP TABLE ") + (sqlServer ? NomeServidor(t) : t))};
        case 2:
            // Access renames through the object model. SQL Server renames through SP_RENAME, both
            // names passed as literals.
            if (!sqlServer) return {ModeloObjetos(Passo::Acao::RenomearTabela, t, {}, r.TabelaDestino)};
            return {Comando(QStringLiteral("EXEC SP_RENAME ") + LiteralNome(NomeServidor(t)) + ", " +
                            LiteralNome(r.TabelaDestino))};
    }
    // An unknown operation code gives no steps. TipoDaOperacao already makes ESTRUTURA_Executar
    // skip such codes.
    return {};
}

std::vector<Passo> PassosCampo(const Camada_BaseDados_Estrutura& r, bool sqlServer) {
    const QString& t = r.Tabela;
    const QString& c = r.Campo;
    // Only SQL Server statements get server-form names; Access statements use the names as queued.
    const QString alterTable = QStringLiteral("ALTER TABLE ") + (sqlServer ? NomeServidor(t) : t);
    const QString cs = NomeServidor(c);  // the field's name on the server
    switch (r.TipoOperacao) {
        case 0:
            // Here c is the field's whole definition as queued. On SQL Server that definition goes
            // through TrocarTipoCampo.
            if (!sqlServer) return {Comando(alterTable + " ADD COLUMN " + c)};
            return {Comando(alterTable + " ADD " + TrocarTipoCampo(c))};
        case 1:
            if (!sqlServer) return {Comando(alterTable + " DROP COLUMN " + c)};
            // SQL Server drops the field's default constraint first, because a column with a
            // default constraint cannot be dropped. When no such constraint exists, that first
            // step reports an error. Whether the run goes on then depends on ErroTolerado for
            // field drops.
            return {Comando(alterTable + " DROP CONSTRAINT " + RestricaoPadrao(r)),
                    Comando(alterTable + " DROP COLUMN " + cs)};
        case 2:
            if (!sqlServer) return {ModeloObjetos(Passo::Acao::RenomearCampo, t, c, r.CampoDestino)};
            // The old name is written as table.[field] and the new one as the bare field name.
            return {Comando(QStringLiteral("EXEC SP_RENAME ") + LiteralNome(NomeComTabela(t, c)) + ", " +
                            LiteralNome(r.CampoDestino) + ", 'COLUMN'")};
        case 3: {
            const QString v = ValorSql(r, sqlServer);
            // Access sets the default through the object model, then fills the field's existing
            // nulls with the new value.
            if (!sqlServer) {
                // The object model takes the value exactly as queued, without apostrophes.
                return {ModeloObjetos(Passo::Acao::DefinirValorPadrao, t, c, r.ValorPadrao),
                        Comando(QStringLiteral("UPDATE ") + t + " SET " + c + " = " + v + " WHERE ISNULL(" +
                                c + ")")};
            }
            // The old default goes and the new one comes in one transaction: a value the server
            // refuses leaves the old default in place instead of no default at all.
            const QStringList troca = {
                QStringLiteral("SET XACT_ABORT ON"),
                QStringLiteral("BEGIN TRANSACTION"),
                QStringLiteral("IF EXISTS (SELECT * FROM sys.default_constraints WHERE name = ") +
                    LiteralNome(NomeRestricaoPadrao(r)) + " AND parent_object_id = OBJECT_ID(" +
                    LiteralNome(NomeServidor(t)) + ")) " + alterTable + " DROP CONSTRAINT " +
                    RestricaoPadrao(r),
                alterTable + " ADD CONSTRAINT " + RestricaoPadrao(r) + " DEFAULT " + v + " FOR " + cs,
                QStringLiteral("COMMIT TRANSACTION"),
                QStringLiteral("SET XACT_ABORT OFF"),
            };
            // The swap batch runs as one command. A second command then fills the field's existing
            // nulls with the new default.
            return {Comando(troca.join(kCrLf)),
                    Comando(QStringLiteral("UPDATE ") + NomeServidor(t) + " SET " + cs + " = " + v +
                            " WHERE " + cs + " IS NULL")};
        }
        case 4:
            // CampoDestino holds the size text queued by Est_Campo_AlterarTamanho, so the type
            // becomes, for example, TEXT(60). Only text fields are resized this way.
            if (!sqlServer) return {Comando(alterTable + " ALTER COLUMN " + c + " TEXT" + r.CampoDestino)};
            return {Comando(alterTable + " ALTER COLUMN " + cs + " " +
                            TrocarTipoCampo(QStringLiteral("TEXT") + r.CampoDestino))};
    }
    // An unknown operation code gives no steps.
    return {};
}

std::vector<Passo> PassosIndice(const Camada_BaseDados_Estrutura& r, bool sqlServer) {
    const QString& t = r.Tabela;
    const QString& i = r.Indice;
    switch (r.TipoOperacao) {
        case 0:
            // Access marks a primary index WITH PRIMARY. On SQL Server a unique index gets UNIQUE
            // and a primary one CLUSTERED; the extra blanks left by the empty pieces do not change
            // the statement.
            if (!sqlServer) {
                // A non-unique index keeps both blanks around the empty choice: "CREATE  INDEX".
                return {Comando(QStringLiteral("CREATE ") + (r.Unico ? "UNIQUE" : "") + " INDEX " + i +
                                " ON " + t + " (" + r.CamposSeparadosPorVirgula + ")" +
                                (r.Primario ? " WITH PRIMARY" : ""))};
            }
            // A primary index on the server is a clustered index on the PRIMARY filegroup.
            return {Comando(QStringLiteral("CREATE ") + (r.Unico ? " UNIQUE " : "") +
                            (r.Primario ? " CLUSTERED " : "") + " INDEX " + NomeServidor(i) + " ON " +
                            NomeServidor(t) + " (" + CamposDoIndice(r.CamposSeparadosPorVirgula) + ")" +
                            (r.Primario ? " ON [PRIMARY]" : ""))};
        case 1:
            if (!sqlServer) return {Comando(QStringLiteral("DROP INDEX ") + i + " ON " + t)};
            return {Comando(QStringLiteral("DROP INDEX ") + NomeServidor(i) + " ON " + NomeServidor(t))};
        case 2:
            // Access renames the index through the object model. SQL Server uses SP_RENAME with
            // 'INDEX' and the old name written as table.[index].
            if (!sqlServer) return {ModeloObjetos(Passo::Acao::RenomearIndice, t, i, r.IndiceDestino)};
            return {Comando(QStringLiteral("EXEC SP_RENAME ") + LiteralNome(NomeComTabela(t, i)) + ", " +
                            LiteralNome(r.IndiceDestino) + ", 'INDEX'")};
    }
    // An unknown operation code gives no steps.
    return {};
}

}  // namespace

// Maps a queue and its operation code to the operation kind that ErroTolerado looks up. A code
// outside the queue's range gives 0, which the run skips and leaves unprocessed. Field codes 3
// (default value) and 4 (size) share one kind, so they tolerate the same numbers.
int TipoDaOperacao(Fila fila, qint32 tipoOperacao) {
    switch (fila) {
        case Fila::Tabela:
            if (tipoOperacao >= 0 && tipoOperacao <= 2) {
                // Example: table code 2 gives TipoRenomearTabela.
                return std::array{TipoCriarTabela, TipoDeletarTabela, TipoRenomearTabela}[tipoOperacao];
            }
            return 0;
        case Fila::Campo:
            if (tipoOperacao >= 0 && tipoOperacao <= 4) {
                return std::array{TipoCriarCampo, TipoDeletarCampo, TipoRenomearCampo, TipoPadraoOuTamanho,
                                  TipoPadraoOuTamanho}[tipoOperacao];
            }
            return 0;
        case Fila::Indice:
            if (tipoOperacao >= 0 && tipoOperacao <= 2) {
                return std::array{TipoCriarIndice, TipoDeletarIndice, TipoRenomearIndice}[tipoOperacao];
            }
            return 0;
    }
    // Reached only for a queue value outside the enumeration.
    return 0;
}

// Builds the text that goes with a reported error: a title with the table, then one indented line
// per detail of the operation.
QString TextoDetalhe(Fila fila, const Camada_BaseDados_Estrutura& r) {
    QString titulo;
    std::vector<std::pair<QString, QString>> linhas;
    switch (fila) {
        case Fila::Tabela:
            switch (r.TipoOperacao) {
                case 0:
                    titulo = QStringLiteral("Criando Tabela");
                    linhas = {{QStringLiteral("Campos: "), r.CamposSeparadosPorVirgula}};
                    break;
                case 1:
                    titulo = QStringLiteral("Deletando Tabela");
                    break;
                case 2:
                    titulo = QStringLiteral("Alterando Nome de Tabela");
                    linhas = {{QStringLiteral("Nova Tabela: "), r.TabelaDestino}};
                    break;
            }
            break;
        case Fila::Campo:
            switch (r.TipoOperacao) {
                case 0:
                case 1:
                    titulo = r.TipoOperacao == 0 ? QStringLiteral("Criando Campo")
                                                 : QStringLiteral("Deletando Campo");
                    linhas = {{QStringLiteral("Campo: "), r.Campo}};
                    break;
                case 2:
                    titulo = QStringLiteral("Alterando Nome de Campo");
                    linhas = {{QStringLiteral("Campo: "), r.Campo},
                              {QStringLiteral("Novo Campo: "), r.CampoDestino}};
                    break;
                case 3:
                    titulo = QStringLiteral("Alterando Valor Padrão de Campo");
                    linhas = {{QStringLiteral("Campo: "), r.Campo},
                              {QStringLiteral("Valor Padrão: "), r.ValorPadrao},
                              {QStringLiteral("Campo Texto: "), SimNao(r.CampoTexto)}};
                    break;
                case 4:
                    titulo = QStringLiteral("Alterando Tamanho do Campo");
                    // The size change always says Sim for text, since Est_Campo_AlterarTamanho
                    // always queues the field as text.
                    linhas = {{QStringLiteral("Campo: "), r.Campo},
                              {QStringLiteral("Tamanho: "), r.CampoDestino},
                              {QStringLiteral("Campo Texto: "), QStringLiteral("Sim")}};
                    break;
            }
            break;
        case Fila::Indice:
            switch (r.TipoOperacao) {
                case 0:
                    titulo = QStringLiteral("Criando Índice");
                    linhas = {{QStringLiteral("Índice: "), r.Indice},
                              {QStringLiteral("Campos: "), r.CamposSeparadosPorVirgula},
                              {QStringLiteral("Índice Único: "), SimNao(r.Unico)},
                              {QStringLiteral("Índice Primário: "), SimNao(r.Primario)}};
                    break;
                case 1:
                    titulo = QStringLiteral("Deletando Índice");
                    linhas = {{QStringLiteral("Índice: "), r.Indice}};
                    break;
                case 2:
                    titulo = QStringLiteral("Alterando Nome de Índice");
                    linhas = {{QStringLiteral("Índice: "), r.Indice},
                              {QStringLiteral("Novo Índice: "), r.IndiceDestino}};
                    break;
            }
            break;
    }
    // Example: dropping field Nome of Clientes gives CRLF, "Deletando Campo", TAB, "Tabela:
    // Clientes", CRLF, TAB, "Campo: Nome". An unknown code leaves the title empty, so only the
    // table follows.
    QString texto = kCrLf + titulo + kTab + QStringLiteral("Tabela: ") + r.Tabela;
    for (const auto& [rotulo, valor] : linhas) texto += kCrLf + kTab + rotulo + valor;
    return texto;
}

// Steps run in the order returned. An ErroEngine raised while building them, for instance by
// TrocarTipoCampo, reaches ESTRUTURA_Executar before any step of the operation has run.
std::vector<Passo> MontarPassos(Fila fila, const Camada_BaseDados_Estrutura& registro, bool sqlServer) {
    switch (fila) {
        case Fila::Tabela:
            return PassosTabela(registro, sqlServer);
        case Fila::Campo:
            return PassosCampo(registro, sqlServer);
        case Fila::Indice:
            return PassosIndice(registro, sqlServer);
    }
    // Reached only for a queue value outside the enumeration.
    return {};
}

// Says whether an error number counts as "already in place" for an operation kind in the given
// dialect. A kind with no row, including 0, is never tolerated. Access has an empty list for
// default and size changes, so it tolerates nothing there.
bool ErroTolerado(int tipo, bool sqlServer, long numero) {
    struct Tolerancia {
        int tipo;
        std::initializer_list<long> access;
        std::initializer_list<long> sqlServer;
    };
    // Numbers that mean "already in place" or "nothing to change", per operation kind.
    static const Tolerancia tabela[] = {
        {TipoCriarTabela, {3010}, {2714}},
        {TipoDeletarTabela, {3376, 3265}, {3701}},
        {TipoRenomearTabela, {3010, 3265}, {15335, 15225}},
        {TipoCriarCampo, {3380, 3265}, {2705}},
        {TipoDeletarCampo, {3381, 3265, 3371}, {4924, 4902, 3728}},
        {TipoRenomearCampo, {3191, 3265}, {15335, 15248}},
        {TipoPadraoOuTamanho, {}, {3728}},
        {TipoCriarIndice, {3375, 3283}, {1913, 1902}},
        {TipoDeletarIndice, {3372, 3265, 3371}, {3701}},
        {TipoRenomearIndice, {3284, 3265}, {15335, 15248}},
    };
    for (const Tolerancia& linha : tabela) {
        if (linha.tipo != tipo) continue;
        const auto& numeros = sqlServer ? linha.sqlServer : linha.access;
        // Only the first row of the kind is consulted, and only the list of the current dialect.
        return std::find(numeros.begin(), numeros.end(), numero) != numeros.end();
    }
    return false;
}

}  // namespace Estrutura
