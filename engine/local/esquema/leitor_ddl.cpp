/*
 * Parses one DDL statement by walking a token vector with a cursor that never moves past the last
 * token. The Aceitar calls test the current token and advance only on a match, while Exigir, Nome
 * and Numero raise the statement's error number through Sintaxe instead. ListaCampos, Restricao,
 * LiteralPadrao and Coluna are built from these steps and leave the cursor on the first token they
 * do not use.
 */
#include "engine/local/esquema/leitor_ddl.h"

#include "engine/local/erros_sqlite.h"
#include "engine/local/esquema/ddl.h"

namespace Motor::Local {

bool LeitorDdl::Aceitar(const char* palavra) {
    // No match leaves the cursor where it is, so callers can try one keyword after another.
    if (!Atual().EhPalavra(palavra)) return false;
    Avancar();
    return true;
}

bool LeitorDdl::AceitarSimbolo(const char* simbolo) {
    if (!Atual().EhSimbolo(simbolo)) return false;
    Avancar();
    return true;
}

void LeitorDdl::Exigir(const char* palavra) {
    if (!Aceitar(palavra)) Sintaxe();
}

void LeitorDdl::ExigirSimbolo(const char* simbolo) {
    if (!AceitarSimbolo(simbolo)) Sintaxe();
}

QString LeitorDdl::Nome() {
    if (Atual().tipo != Token::Tipo::Nome) Sintaxe();
    const QString nome = Atual().texto;
    Avancar();
    return nome;
}

long LeitorDdl::Numero() {
    if (Atual().tipo != Token::Tipo::Numero) Sintaxe();
    bool ok = false;
    // A text that toLong cannot read, such as "1.5" or a number beyond long, is a syntax error.
    const long numero = Atual().texto.toLong(&ok);
    if (!ok) Sintaxe();
    Avancar();
    return numero;
}

void LeitorDdl::Fim() {
    // The ";" may be left out, but any token after it other than the end fails.
    AceitarSimbolo(";");
    if (Atual().tipo != Token::Tipo::Fim) Sintaxe();
}

QString LeitorDdl::LiteralPadrao() {
    // The token is taken before Avancar, so a minus sign can look at the token that follows it.
    const Token token = Atual();
    Avancar();
    switch (token.tipo) {
        case Token::Tipo::Numero:
            return token.texto;
        case Token::Tipo::Texto:
            // Quotes inside are doubled: the text it's becomes 'it''s'.
            return QLatin1Char('\'') + QString(token.texto).replace(QLatin1Char('\''), QLatin1String("''")) +
                   QLatin1Char('\'');
        case Token::Tipo::Data:
            return QLatin1Char('#') + token.texto + QLatin1Char('#');
        case Token::Tipo::Simbolo:
            // A minus sign joins the number after it: "-" then "5" gives "-5"; any other symbol
            // fails.
            if (token.EhSimbolo("-") && Atual().tipo == Token::Tipo::Numero) {
                const QString numero = Atual().texto;
                Avancar();
                return QLatin1Char('-') + numero;
            }
            // Sintaxe never returns, so no case falls through into the next.
            Sintaxe();
        case Token::Tipo::Nome:
            // Only TRUE, FALSE and NULL are accepted as name literals, kept as they were written.
            if (token.EhPalavra("TRUE") || token.EhPalavra("FALSE") || token.EhPalavra("NULL"))
                return token.texto;
            Sintaxe();
        case Token::Tipo::Fim:
            Sintaxe();
    }
    Sintaxe();
}

QStringList LeitorDdl::ListaCampos(bool comOrdem) {
    ExigirSimbolo("(");
    QStringList campos;
    do {
        QString nome = Nome();
        if (comOrdem) {
            // "(a DESC, b ASC)" gives "-a" and "b"; ASC leaves no mark.
            if (Aceitar("DESC"))
                nome.prepend(QLatin1Char('-'));
            else
                Aceitar("ASC");
        }
        campos << nome;
    } while (AceitarSimbolo(","));
    ExigirSimbolo(")");
    return campos;
}

bool LeitorDdl::EmRestricao() const {
    // This only looks ahead and moves no token.
    return Atual().EhPalavra("CONSTRAINT") || Atual().EhPalavra("PRIMARY") || Atual().EhPalavra("UNIQUE");
}

DefinicaoIndice LeitorDdl::Restricao() {
    DefinicaoIndice indice;
    if (Aceitar("CONSTRAINT")) indice.nome = Nome();
    if (Aceitar("PRIMARY")) {
        Exigir("KEY");
        indice.primario = indice.unico = true;
        // A name given after CONSTRAINT takes precedence over "PrimaryKey".
        if (indice.nome.isEmpty()) indice.nome = QStringLiteral("PrimaryKey");
    } else {
        Exigir("UNIQUE");
        indice.unico = true;
    }
    indice.campos = ListaCampos(false);
    // "UNIQUE (a, b)" with no name becomes "a_b".
    if (indice.nome.isEmpty()) indice.nome = indice.campos.join(QLatin1Char('_'));
    return indice;
}

DefinicaoCampo LeitorDdl::Coluna(std::vector<DefinicaoIndice>& indices, ModificadoresColuna* modificadores) {
    ModificadoresColuna escritos;
    const QString nome = Nome();
    // The type is read as a name token, and CampoDoTipoDialeto then judges it.
    const QString nomeTipo = Nome();
    long tamanho = 0;
    if (AceitarSimbolo("(")) {
        tamanho = Numero();
        // A second number, as in "(10, 2)", is read and dropped.
        if (AceitarSimbolo(",")) Numero();
        ExigirSimbolo(")");
    }
    auto campo = CampoDoTipoDialeto(nomeTipo, tamanho);
    // A type name the dialect does not know is a syntax error.
    if (!campo) Sintaxe();
    campo->nome = nome;
    // Modifiers may come in any order and more than once; the loop ends at the first token that is
    // none of them, which is left to the caller.
    for (;;) {
        if (Aceitar("NOT")) {
            Exigir("NULL");
            campo->obrigatorio = true;
            escritos.naoNulo = true;
        } else if (Aceitar("NULL")) {
            // NULL is only recorded and does not clear a required flag set by an earlier NOT NULL.
            escritos.nulo = true;
        } else if (Aceitar("DEFAULT")) {
            campo->padrao = LiteralPadrao();
            escritos.padrao = true;
        } else if (Aceitar("WITH")) {
            // "WITH COMPRESSION" and "WITH COMP" are accepted and change nothing.
            if (!Aceitar("COMPRESSION")) Exigir("COMP");
        } else if (EmRestricao()) {
            DefinicaoIndice indice;
            if (Aceitar("CONSTRAINT")) indice.nome = Nome();
            if (Aceitar("PRIMARY")) {
                Exigir("KEY");
                indice.primario = indice.unico = true;
                if (indice.nome.isEmpty()) indice.nome = QStringLiteral("PrimaryKey");
            } else {
                Exigir("UNIQUE");
                indice.unico = true;
                // A column's UNIQUE without a name takes the column's name, whereas a table
                // constraint joins its fields.
                if (indice.nome.isEmpty()) indice.nome = nome;
            }
            indice.campos = QStringList{nome};
            indices.push_back(indice);
        } else {
            break;
        }
    }
    // Modifiers are reported only to a caller that asks for them.
    if (modificadores) *modificadores = escritos;
    return *campo;
}

void LeitorDdl::Sintaxe() const {
    Falhar(erro_);
}

}  // namespace Motor::Local
