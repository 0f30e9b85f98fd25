#pragma once
// Helpers of the layer object's own concerns (lifecycle, errors, opening, password repair): the
// current error read from the exception being handled, the ERP runtime's errors the layer raises
// itself, paths under the platform's rules, and the program-wide instance's release.

#include "dblayer/camada_basedados.h"
#include "engine/constantes.h"
#include "engine/erro.h"

#include <QString>

#include <exception>
#include <memory>

namespace CamadaApoio {

// Carriage return and line feed, the line break of every message and report.
inline const QString CRLF = QStringLiteral("\r\n");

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

// Removes leading and trailing spaces (only spaces, as the ERP's Trim).
QString AparaEspacos(const QString& texto);

// The platform's folder separator ("\" of the ERP's paths).
QString Separador();

// A path as the file system needs it: a relative path is taken from the program's current folder.
QString CaminhoAbsoluto(const QString& caminho);

// The user's profile folder: USERPROFILE, or HOME where it is not set.
QString PastaPerfil();

// True when the engine's lock file exists and an open database holds it (a lock file left by a
// process that was killed is not in use).
bool BloqueioEmUso(const QString& caminhoBloqueio);

// Detaches the program-wide instance (BaseDados) and returns it; nullptr when none exists.
std::unique_ptr<Camada_BaseDados> DesligarBaseDados();

// Keeps an instance alive until the program ends: an instance released from inside one of its own
// routines cannot be destroyed while that routine runs.
void ReterAteOFim(std::unique_ptr<Camada_BaseDados> instancia);

}  // namespace CamadaApoio
