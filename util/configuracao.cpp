/*
 * Reads settings where an environment variable takes precedence over a key in an INI file, whose
 * path ArquivoConfiguracao works out again on every call. Each password goes through Ler, which
 * throws ConfiguracaoAusente when neither source gives a non-empty value. The recordset memory
 * limit is optional and throws only when a value is present but is not a number or is out of
 * range.
 */
#include "util/configuracao.h"

#include "util/plataforma_console.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace Configuracao {

namespace {

QString Ler(const char* variavel, const QString& chave) {
    const QString doAmbiente = qEnvironmentVariable(variavel);
    // A variable set to an empty string counts as unset and falls through to the file.
    if (!doAmbiente.isEmpty()) return doAmbiente;

    const QString arquivo = ArquivoConfiguracao();
    const QFileInfo info(arquivo);
    // The message names both sources, the file and the variable, so the user can fix either one.
    if (!info.exists() || !info.isReadable())
        throw ConfiguracaoAusente(QStringLiteral("Configuração ausente: o arquivo %1 não existe ou não pode ser lido "
                                                 "e a variável %2 não está definida.")
                                      .arg(QDir::toNativeSeparators(arquivo), QString::fromLatin1(variavel))
                                      .toStdString());
    QSettings ini(arquivo, QSettings::IniFormat);
    const QString valor = ini.value(chave).toString();
    // A key present with an empty value is treated the same as a missing key.
    if (ini.status() != QSettings::NoError || valor.isEmpty())
        throw ConfiguracaoAusente(QStringLiteral("Configuração ausente: a chave %1 não está em %2 "
                                                 "e a variável %3 não está definida.")
                                      .arg(chave, QDir::toNativeSeparators(arquivo), QString::fromLatin1(variavel))
                                      .toStdString());
    return valor;
}

}  // namespace

std::optional<long> MemoriaMaximaRecordsetMB() {
    QString texto = qEnvironmentVariable(kVariavelMemoriaRecordset);
    const QString chave = QStringLiteral("motor/memoria_recordset_mb");
    if (texto.isEmpty()) {
        const QString arquivo = ArquivoConfiguracao();
        // Unlike Ler, an unreadable or missing file means no limit, not an error.
        if (!QFileInfo(arquivo).isReadable()) return std::nullopt;
        texto = QSettings(arquivo, QSettings::IniFormat).value(chave).toString();
    }
    if (texto.trimmed().isEmpty()) return std::nullopt;
    bool ok = false;
    const long megabytes = texto.trimmed().toLong(&ok);
    // Surrounding spaces are trimmed, so " 256 " gives 256. "0", "1.5" and "2000000" all throw.
    if (!ok || megabytes < 1 || megabytes > 1048576)
        throw ConfiguracaoAusente(
            QStringLiteral("Configuração inválida: %1 (ou a variável %2) deve ser um número "
                           "inteiro de megabytes entre 1 e 1048576, não \"%3\".")
                .arg(chave, QString::fromLatin1(kVariavelMemoriaRecordset), texto)
                .toStdString());
    return megabytes;
}

QString ArquivoConfiguracao() {
    const QString escolhido = qEnvironmentVariable(kVariavelArquivo);
    if (!escolhido.isEmpty()) return escolhido;
    // The file next to the executable is returned when it exists, and also when neither file
    // exists, so an error message then names that path.
    const QString aoLado = QFileInfo(Plataforma::CaminhoExecutavel()).absolutePath() + QStringLiteral("/converte.ini");
    const QString doSistema = QStringLiteral(VELMO_DIR_CONFIG_SISTEMA "/converte.ini");
    if (!QFileInfo::exists(aoLado) && QFileInfo::exists(doSistema)) return doSistema;
    return aoLado;
}

QString SenhaBanco() { return Ler(kVariavelSenhaBanco, QStringLiteral("banco/senha")); }
QString SenhaAntiga1() { return Ler(kVariavelSenhaAntiga1, QStringLiteral("banco/senha_antiga_1")); }
QString SenhaAntiga2() { return Ler(kVariavelSenhaAntiga2, QStringLiteral("banco/senha_antiga_2")); }

}  // namespace Configuracao
