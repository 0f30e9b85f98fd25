#!/usr/bin/env python3
"""Writes the fuzzers' seed corpus: every statement of the dialect test table, plus the hostile
nesting, chain and length cases. Usage: fuzz_sementes.py TEST_DIALETO.cpp FOLDER"""
import hashlib
import os
import re
import sys

PALAVRAS = ("SELECT", "INSERT", "UPDATE", "DELETE", "CREATE", "ALTER", "DROP", "TRANSFORM", "PARAMETERS")


def literais(fonte):
    """C++ string literals, adjacent ones joined as the compiler joins them."""
    padrao = re.compile(r'"((?:[^"\\\n]|\\.)*)"((?:\s*"(?:[^"\\\n]|\\.)*")*)')
    for achado in padrao.finditer(fonte):
        partes = re.findall(r'"((?:[^"\\\n]|\\.)*)"', achado.group(0))
        texto = "".join(partes)
        yield texto.encode().decode("unicode_escape").encode("latin-1").decode("utf-8", "replace")


def hostis():
    yield "SELECT " + "(" * 1200 + "1" + ")" * 1200 + " FROM PRODUTO"
    yield "SELECT * FROM PRODUTO WHERE " + "NOT " * 10000 + "QTD = 1"
    yield "SELECT " + "-" * 20000 + "1 FROM PRODUTO"
    yield "SELECT " + "ABS(" * 3000 + "1" + ")" * 3000 + " FROM PRODUTO"
    yield "SELECT * FROM " + "(" * 3000 + "PRODUTO" + ")" * 3000
    yield "SELECT CODIGO FROM PRODUTO WHERE " + " OR ".join("QTD = %d" % i for i in range(600))
    yield "SELECT CODIGO FROM PRODUTO WHERE " + " AND ".join("QTD <> %d" % i for i in range(600))
    yield "SELECT SPACE(100000000) & SPACE(100000000) FROM PRODUTO"
    yield "SELECT REPLACE(SPACE(10000),' ',SPACE(10000)) FROM PRODUTO"
    yield "SELECT * FROM CICLO"


def main():
    fonte = open(sys.argv[1], encoding="utf-8").read()
    pasta = sys.argv[2]
    os.makedirs(pasta, exist_ok=True)
    sementes = [t for t in literais(fonte) if t.lstrip().upper().startswith(PALAVRAS)]
    sementes += list(hostis())
    for semente in sementes:
        dados = semente.encode("utf-8")
        nome = hashlib.sha1(dados).hexdigest()
        with open(os.path.join(pasta, nome), "wb") as arquivo:
            arquivo.write(dados)
    print("%d sementes em %s" % (len(sementes), pasta))


if __name__ == "__main__":
    main()
