#pragma once
// Program settings that must not live in the code: the database password and the two older ones.
// They come from the INI file beside the executable ("converte.ini", or the file named by
// VELMO_CONFIG, or the installed one), and each can be overridden by an environment variable.

#include <QString>

#include <optional>
#include <stdexcept>

class ConfiguracaoAusente : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace Configuracao {

// Environment variables that override the file.
inline constexpr const char* kVariavelArquivo = "VELMO_CONFIG";
inline constexpr const char* kVariavelSenhaBanco = "VELMO_SENHA_BANCO";
inline constexpr const char* kVariavelSenhaAntiga1 = "VELMO_SENHA_ANTIGA_1";
inline constexpr const char* kVariavelSenhaAntiga2 = "VELMO_SENHA_ANTIGA_2";
inline constexpr const char* kVariavelMemoriaRecordset = "VELMO_MEMORIA_RECORDSET_MB";

// The bare passwords. Each throws ConfiguracaoAusente, with a message that names the file and the
// variable, when the setting is missing or empty.
QString SenhaBanco();
QString SenhaAntiga1();
QString SenhaAntiga2();

// The memory, in megabytes, the rows of one recordset may take ([motor] memoria_recordset_mb);
// nullopt when neither the file nor the variable sets it (the engine keeps its default, 1024).
// Throws ConfiguracaoAusente for a value that is not a whole number from 1 to 1048576.
std::optional<long> MemoriaMaximaRecordsetMB();

// The INI file read: VELMO_CONFIG when set, otherwise converte.ini beside the executable, otherwise
// the installed one in the system's settings folder (/etc/converte). When none exists, the one
// beside the executable is named in the error.
QString ArquivoConfiguracao();

}  // namespace Configuracao
