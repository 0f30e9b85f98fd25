/*
 * Builds the texts that tell the user which database is open and what an update will write, for
 * the window and for the update's confirmation.
 */
#include "app/descricao_banco.h"

#include "app/rotinas_converte.h"
#include "dblayer/abertura/caminhos.h"
#include "dblayer/camada_basedados.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

QString DescricaoBanco(const Camada_BaseDados& base) {
    // Without an open engine database or a local path there is nothing to describe, so the result
    // is empty.
    if (!base.BancoDados || base.BancoDados_Local.isEmpty()) return {};
    // For a server database this path is the front-end file's, which is why the server branch
    // shows it in brackets.
    const QString caminho = QDir::toNativeSeparators(Camada::CaminhoAbsoluto(base.BancoDados_Local));
    if (base.BancoSqlServer()) {
        QString texto = QStringLiteral("SQL Server ") + base.SQL_Servidor;
        if (!base.SQL_Base.isEmpty()) texto += QStringLiteral(", base ") + base.SQL_Base;
        return texto + QStringLiteral(" (front-end ") + caminho + QStringLiteral(")");
    }
    return caminho + QStringLiteral(" (Access)");
}

QString TextoAliquota(double aliquota) {
    // FloatingPointShortest keeps only the digits the value needs, so 0.165 becomes "0,165" under
    // a comma-decimal locale.
    return QLocale().toString(aliquota, 'f', QLocale::FloatingPointShortest);
}

QString TextoValoresAtualizacao(bool habilita9141, const QString& descricaoBanco) {
    const QString quebra = QStringLiteral("\r\n");
    // The two leading CRLFs set this paragraph apart from the confirmation text it ends.
    QString texto = quebra + quebra + QStringLiteral("Serão gravados: PIS ") +
                    TextoAliquota(AliquotaPIS(habilita9141)) + QStringLiteral(" % e Cofins ") +
                    TextoAliquota(AliquotaCofins(habilita9141)) +
                    QStringLiteral(" %, base de cálculo 100 % (opção 9141 ") +
                    (habilita9141 ? QStringLiteral("habilitada") : QStringLiteral("desabilitada")) +
                    QStringLiteral("), data de hoje nos campos de atualização.");
    // The database line is left out when no database is open.
    if (!descricaoBanco.isEmpty()) texto += quebra + QStringLiteral("Banco de dados: ") + descricaoBanco;
    return texto;
}
