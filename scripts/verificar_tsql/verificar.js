#!/usr/bin/env node
// Parses every statement of the golden table of SQL Server statements (the data file the C++
// builder tests check the layer against) with node-sql-parser in its Transact-SQL dialect, and
// fails on a statement that does not parse.
//
// Usage: node verificar.js [file ...]   (default: tests/dblayer/construtores/ouro_sqlserver.txt; the
// file the generator of awkward inputs writes, build/test/tsql_gerados.txt, has the same form)
//
// The parser has gaps: forms SQL Server accepts that it refuses. Each gap is worked around in one
// named step below, so that the rest of the statement is still parsed, and the list is printed
// with the count of statements each step touched.
'use strict';

const fs = require('fs');
const path = require('path');
const { Parser } = require('node-sql-parser');

const arquivos = process.argv.length > 2 ? process.argv.slice(2)
  : [path.join(__dirname, '..', '..', 'tests', 'dblayer', 'construtores', 'ouro_sqlserver.txt')];

// The file's escapes: \r, \n, \t and \\.
function desescapar(texto) {
  return texto.replace(/\\(.)/g, (_, c) => ({ r: '\r', n: '\n', t: '\t' }[c] ?? c));
}

// Splits a batch at its line breaks outside string literals: the layer writes one statement a line
// and the server needs no ";" between them.
function dividirLote(lote) {
  const instrucoes = [];
  let atual = '';
  let emTexto = false;
  let emNome = false;  // inside a [bracketed] name, where an apostrophe is a character
  for (let i = 0; i < lote.length; i++) {
    const c = lote[i];
    if (!emTexto && !emNome && c === '[') emNome = true;
    else if (emNome && c === ']') {
      if (lote[i + 1] === ']') { atual += c + lote[++i]; continue; }
      emNome = false;
    } else if (!emNome && c === "'") emTexto = !emTexto;
    if (!emTexto && !emNome && (c === '\r' || c === '\n')) {
      if (atual.trim()) instrucoes.push(atual);
      atual = '';
      continue;
    }
    atual += c;
  }
  if (atual.trim()) instrucoes.push(atual);
  return instrucoes;
}

// Applies a function to the text outside string literals only ([bracketed] names, which may hold
// an apostrophe, are passed to it whole).
function foraDosTextos(sql, f) {
  return sql.split(/('(?:[^']|'')*'|\[(?:[^\]]|\]\])*\])/)
    .reduce((partes, parte, i) => {
      // Consecutive pieces outside the literals are joined before f sees them.
      if (i % 2 && parte[0] === "'") partes.push({ texto: parte, literal: true });
      else if (partes.length && !partes[partes.length - 1].literal) partes[partes.length - 1].texto += parte;
      else partes.push({ texto: parte, literal: false });
      return partes;
    }, [])
    .map((p) => (p.literal ? p.texto : f(p.texto)))
    .join('');
}

// The known gaps of node-sql-parser's transactsql dialect, each with its workaround. A workaround
// returns the statement rewritten (or a list of statements to parse instead), or null when it
// does not apply; `confere` steps take a form the parser cannot read at all and check it against
// the exact shape the layer writes.
const lacunas = [
  {
    nome: 'line breaks between the statements of a batch (T-SQL needs no ";")',
    lote: true,
  },
  {
    nome: 'a backslash inside a string literal is taken as an escape (T-SQL has none)',
    aplicar: (sql) => {
      if (!(sql.match(/'(?:[^']|'')*'/g) || []).some((t) => t.includes('\\'))) return null;
      return sql.replace(/('(?:[^']|'')*')/g, (t) => t.replace(/\\/g, '/'));
    },
  },
  {
    nome: 'a system function such as @@RowCount followed by an alias or FROM',
    aplicar: (sql) => (/@@\w+\s+(AS|FROM)\s/i.test(sql) ? foraDosTextos(sql, (p) => p.replace(/@@(\w+)/g, '@$1')) : null),
  },
  {
    nome: 'LIKE with a pattern of joined literals (read as one literal)',
    aplicar: (sql) => {
      const junto = /(LIKE\s+)((?:N?'(?:[^']|'')*'\s*\+\s*)+N?'(?:[^']|'')*')/i;
      const m = junto.exec(sql);
      if (!m) return null;
      return sql.replace(junto, (_, like) => like + "N'padrao'");
    },
  },
  {
    nome: 'SET NUMERIC_ROUNDABORT ON|OFF (checked by its shape)',
    confere: /^\s*SET NUMERIC_ROUNDABORT (ON|OFF);?\s*$/i,
    aplica: /^\s*SET NUMERIC_ROUNDABORT\b/i,
  },
  {
    nome: 'SET IDENTITY_INSERT table ON|OFF (checked by its shape)',
    confere: /^\s*SET IDENTITY_INSERT [A-Za-z_][\w.]* (ON|OFF)\s*$/i,
    aplica: /^\s*SET IDENTITY_INSERT\b/i,
  },
  {
    nome: "EXEC SP_RENAME with positional arguments (read as named ones)",
    aplicar: (sql) => {
      const m = /^\s*EXEC SP_RENAME (N?'(?:[^']|'')*'), (N?'(?:[^']|'')*')(?:, (N?'(?:[^']|'')*'))?\s*$/i.exec(sql);
      if (!m) return null;
      return `EXEC SP_RENAME @objname = ${m[1]}, @newname = ${m[2]}` + (m[3] ? `, @objtype = ${m[3]}` : '');
    },
  },
  {
    nome: 'DROP CONSTRAINT with a [bracketed] name',
    aplicar: (sql) => (/DROP CONSTRAINT \[/i.test(sql)
      ? foraDosTextos(sql, (p) => p.replace(/DROP CONSTRAINT \[((?:[^\]]|\]\])+)\]/gi,
        (_, n) => 'DROP CONSTRAINT ' + n.replace(/\W/g, '_')))
      : null),
  },
  {
    nome: 'a [bracketed] name with a blank, a "]]", an apostrophe or a reserved word (read as a plain name)',
    aplicar: (sql) => {
      let mudou = false;
      const novo = foraDosTextos(sql, (parte) => parte.replace(/\[((?:[^\]]|\]\])+)\]/g, (todo, n) => {
        if (/^[A-Za-z_][A-Za-z0-9_]*$/.test(n) && !/^(ORDER|KEY|USER|DEFAULT|GROUP|TABLE|INDEX|SELECT|FROM|WHERE)$/i.test(n)) return todo;
        mudou = true;
        return 'n_' + n.replace(/\W/g, '_');
      }));
      return mudou ? novo : null;
    },
  },
  {
    nome: 'CREATE UNIQUE CLUSTERED INDEX on more than one field or in order (read as CLUSTERED alone)',
    aplicar: (sql) => {
      const m = /^\s*CREATE\s+UNIQUE\s+CLUSTERED\s+INDEX\s+[^(]*\(([^)]*)\)/i.exec(sql);
      if (!m || !/,|\b(ASC|DESC)\b/i.test(m[1])) return null;
      return sql.replace(/^\s*CREATE\s+UNIQUE\s+CLUSTERED\s+INDEX/i, 'CREATE CLUSTERED INDEX');
    },
  },
  {
    nome: 'IF EXISTS (query) statement (the query and the statement parsed apart)',
    aplicar: (sql) => {
      const m = /^\s*IF EXISTS \(/i.exec(sql);
      if (!m) return null;
      let nivel = 1;
      let i = m[0].length;
      let emTexto = false;
      for (; i < sql.length && nivel > 0; i++) {
        if (sql[i] === "'") emTexto = !emTexto;
        else if (!emTexto && sql[i] === '(') nivel++;
        else if (!emTexto && sql[i] === ')') nivel--;
      }
      if (nivel !== 0) return null;
      return [sql.slice(m[0].length, i - 1), sql.slice(i)];
    },
  },
];

function main() {
  const parser = new Parser();
  const opcoes = { database: 'transactsql' };
  const usos = new Map(lacunas.map((l) => [l.nome, 0]));
  const falhas = [];
  let total = 0;

  const linhas = [].concat(...arquivos.map((a) => fs.readFileSync(a, 'utf8').split('\n')));
  for (const linha of linhas) {
    if (!linha || linha.startsWith('#')) continue;
    const tab = linha.indexOf('\t');
    if (tab < 0) continue;
    const nome = linha.slice(0, tab);
    const lote = desescapar(linha.slice(tab + 1));
    const instrucoes = dividirLote(lote);
    if (instrucoes.length > 1) usos.set(lacunas[0].nome, usos.get(lacunas[0].nome) + 1);

    for (const instrucao of instrucoes) {
      let pendentes = [instrucao];
      for (const lacuna of lacunas) {
        if (lacuna.lote) continue;
        const seguintes = [];
        for (const sql of pendentes) {
          if (lacuna.confere && lacuna.aplica.test(sql)) {
            usos.set(lacuna.nome, usos.get(lacuna.nome) + 1);
            if (!lacuna.confere.test(sql)) falhas.push({ nome, sql, erro: `not of the form ${lacuna.confere}` });
            continue;
          }
          const reescrito = lacuna.aplicar ? lacuna.aplicar(sql) : null;
          if (reescrito === null) {
            seguintes.push(sql);
          } else {
            usos.set(lacuna.nome, usos.get(lacuna.nome) + 1);
            seguintes.push(...[].concat(reescrito));
          }
        }
        pendentes = seguintes;
      }
      for (const sql of pendentes) {
        total++;
        try {
          parser.astify(sql, opcoes);
        } catch (erro) {
          falhas.push({ nome, sql, erro: String(erro.message).split('\n')[0].slice(0, 200) });
        }
      }
    }
  }

  console.log(`verificar_tsql: ${total} statements parsed from ${arquivos.map((a) => path.relative(process.cwd(), a)).join(', ')}`);
  console.log('known gaps of the parser worked around (statements touched):');
  for (const [nome, n] of usos) console.log(`  ${String(n).padStart(3)}  ${nome}`);
  if (falhas.length) {
    for (const f of falhas) console.error(`FAILED ${f.nome}: ${JSON.stringify(f.sql)}\n  ${f.erro}`);
    console.error(`verificar_tsql: ${falhas.length} statement(s) do not parse`);
    process.exit(1);
  }
}

main();
