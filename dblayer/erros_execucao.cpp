/*
 * Turns any exception into the layer's error form. ErroDe reads number, description and source
 * from an exception pointer. RelancarComoErroEngine uses it inside a catch block to raise every
 * failure as a Motor::ErroEngine, except Plataforma::ProgramaEncerrado. ErroExecucao builds the
 * runtime's own errors from the one description catalogue.
 */
#include "dblayer/erros_execucao.h"

#include "engine/descricoes.h"
#include "engine/valores_dialeto.h"
#include "util/plataforma.h"
#include "util/rotinas.h"

#include <new>

namespace Camada {

Motor::ErroEngine ErroExecucao(long numero) {
    return Motor::ErroEngine(numero, Motor::DescricaoErro(numero));
}

Camada_BaseDados::ErroCorrente ErroDe(const std::exception_ptr& excecao) {
    // A null pointer gives a default-built ErroCorrente.
    if (!excecao) return {};
    try {
        std::rethrow_exception(excecao);
    } catch (const Plataforma::ProgramaEncerrado&) {
        // The program's shutdown keeps unwinding instead of becoming an error.
        throw;
    } catch (const Motor::ErroEngine& erro) {
        return {erro.Number(), erro.Description(), erro.Source()};
    } catch (const Rotinas::ErroArquivo& erro) {
        // A file routine's error has no source of its own, so "Rotinas" names where it came from.
        return {erro.Numero(), erro.Descricao(), QStringLiteral("Rotinas")};
    } catch (const std::bad_alloc&) {
        const auto erro = ErroExecucao(ErroMemoria);
        return {erro.Number(), erro.Description(), {}};
    } catch (const std::exception& erro) {
        // A failure outside the engine and the file routines (a missing setting, for one): its own
        // text is the most useful description.
        return {ErroArgumentoInvalido, QString::fromUtf8(erro.what()), {}};
    } catch (...) {
        // An exception of unknown type carries no text, so it is reported as the invalid-argument
        // error with the catalogue's description.
        const auto erro = ErroExecucao(ErroArgumentoInvalido);
        return {erro.Number(), erro.Description(), {}};
    }
}

void RelancarComoErroEngine() {
    const auto excecao = std::current_exception();
    try {
        std::rethrow_exception(excecao);
    } catch (const Plataforma::ProgramaEncerrado&) {
        throw;
    } catch (const Motor::ErroEngine&) {
        // An engine error is raised again as it is, keeping its source.
        throw;
    } catch (...) {
        const auto erro = ErroDe(excecao);
        // Every other failure keeps the number, description and source ErroDe read, so a file
        // routine's error still shows "Rotinas".
        throw Motor::ErroEngine(erro.Number, erro.Description, erro.Source);
    }
}

}  // namespace Camada
