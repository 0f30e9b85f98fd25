/*
 * Error and text helpers for the database layer. ErroDe maps any captured exception to a number,
 * description and source triple, and RelancarComoErroEngine builds on it so that handlers catching
 * only engine errors also receive file, memory and standard failures. A program-end signal passes
 * through both untouched. Space trimming, path helpers and the lock-file check complete the set.
 */
#include "dblayer/camada_apoio.h"

#include "engine/descricoes.h"
#include "engine/objetos.h"
#include "util/plataforma.h"
#include "util/rotinas.h"

#include <QDir>
#include <QFileInfo>

#include <new>

namespace CamadaApoio {

Motor::ErroEngine ErroExecucao(long numero) {
    // The description comes from the engine's table for that number, so callers pick only a
    // number.
    return Motor::ErroEngine(numero, Motor::DescricaoErro(numero));
}

Camada_BaseDados::ErroCorrente ErroDe(const std::exception_ptr& excecao) {
    // A null pointer gives a default-constructed error without rethrowing.
    if (!excecao) return {};
    try {
        std::rethrow_exception(excecao);
    } catch (const Plataforma::ProgramaEncerrado&) {
        // Program shutdown is never turned into an error record and keeps propagating.
        throw;
    } catch (const Motor::ErroEngine& erro) {
        return {erro.Number(), erro.Description(), erro.Source()};
    } catch (const Rotinas::ErroArquivo& erro) {
        return {erro.Numero(), erro.Descricao(), QStringLiteral("Rotinas")};
    } catch (const std::bad_alloc&) {
        // An allocation failure maps to the memory error with no source.
        const auto erro = ErroExecucao(ErroMemoria);
        return {erro.Number(), erro.Description(), {}};
    } catch (const std::exception& erro) {
        // A failure outside the engine and the file routines (a missing setting, for one): its own
        // text is the most useful description.
        return {ErroArgumentoInvalido, QString::fromUtf8(erro.what()), {}};
    } catch (...) {
        // Non-standard exceptions get the invalid-argument number with its engine description.
        const auto erro = ErroExecucao(ErroArgumentoInvalido);
        return {erro.Number(), erro.Description(), {}};
    }
}

void RelancarComoErroEngine() {
    // This has to run inside a catch handler, since it rethrows the exception being handled.
    const auto excecao = std::current_exception();
    try {
        std::rethrow_exception(excecao);
    } catch (const Plataforma::ProgramaEncerrado&) {
        throw;
    } catch (const Motor::ErroEngine&) {
        // Engine errors are rethrown as the same object and keep their number and source.
        throw;
    } catch (...) {
        const auto erro = ErroDe(excecao);
        throw Motor::ErroEngine(erro.Number, erro.Description, erro.Source);
    }
}

// Only the space character is trimmed, not tabs or newlines: " a\t " gives "a\t".
QString AparaEspacos(const QString& texto) {
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    while (inicio < fim && texto.at(inicio) == QLatin1Char(' ')) ++inicio;
    while (fim > inicio && texto.at(fim - 1) == QLatin1Char(' ')) --fim;
    return texto.mid(inicio, fim - inicio);
}

QString Separador() {
    return QString(QDir::separator());
}

QString CaminhoAbsoluto(const QString& caminho) {
    if (caminho.isEmpty() || QFileInfo(caminho).isAbsolute()) return caminho;
    return QDir::toNativeSeparators(QDir(Plataforma::Atual().PastaAtual()).filePath(caminho));
}

QString PastaPerfil() {
    return Plataforma::PastaPerfil();
}

bool BloqueioEmUso(const QString& caminhoBloqueio) {
    if (!Rotinas::ExisteArquivo(caminhoBloqueio)) return false;
    try {
        return Motor::Engine().ArquivoBloqueioEmUso(caminhoBloqueio);
    } catch (const std::exception&) {
        return true;  // when in doubt, leave the copy to whoever may be using it
    }
}

}  // namespace CamadaApoio
