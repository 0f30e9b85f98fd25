#pragma once
// The ERP runtime's errors that the layer raises itself, and the current error read from the
// exception being handled.

#include "dblayer/camada_basedados.h"
#include "engine/constantes.h"
#include "engine/erro.h"

#include <QString>
#include <QVariant>

#include <exception>
#include <memory>
#include <optional>

namespace Camada {

// Numbers of the ERP runtime's errors raised by these routines.
inline constexpr long ErroArgumentoInvalido = Motor::Erro::ArgumentoInvalido;
inline constexpr long ErroEstouro = Motor::Erro::EstouroNumerico;
inline constexpr long ErroMemoria = Motor::Erro::Memoria;
inline constexpr long ErroTiposIncompativeis = Motor::Erro::TiposIncompativeis;
inline constexpr long ErroPermissaoNegada = Motor::Erro::PermissaoNegada;
inline constexpr long ErroAcessoCaminho = Motor::Erro::AcessoCaminho;
inline constexpr long ErroUsoInvalidoNull = Motor::Erro::UsoInvalidoNull;

// The runtime's error with its Portuguese description (the one catalogue, Motor::DescricaoErro).
Motor::ErroEngine ErroExecucao(long numero);

// The current error of an exception in flight: an engine error, a file routine's error, or any
// other failure. Plataforma::ProgramaEncerrado is raised again, never turned into an error.
Camada_BaseDados::ErroCorrente ErroDe(const std::exception_ptr& excecao);

// Inside a catch block: raises the exception being handled again as a Motor::ErroEngine with the
// same number and description, so every failure reaches a caller as the layer's one error type.
[[noreturn]] void RelancarComoErroEngine();

inline constexpr long ErroSubscrito = Motor::Erro::Subscrito;
inline constexpr long ErroObjetoNaoDefinido = Motor::Erro::ObjetoNaoDefinido;
inline constexpr long ErroArgumentoInvalidoMotor = Motor::Erro::ArgumentoInvalidoMotor;

}  // namespace Camada
