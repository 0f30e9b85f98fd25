// What the layer draws from TABELA_CONFIG and from the link's connect string.

#include "dblayer/camada_basedados.h"
#include "dblayer/erros_execucao.h"
#include "engine/valores_dialeto.h"

#include <cmath>
#include <limits>

namespace {

// The value as the ERP's CInt gives it: rounded to the nearest whole number (halves to the even
// one), 13 for what is not a number, 6 outside the 16-bit range.
qint16 ParaInteiro16(const QVariant& valor) {
    double numero = 0;
    bool ok = false;
    switch (valor.typeId()) {
        case QMetaType::Bool:
            // True counts as -1 and false as 0, as CInt gives them.
            numero = valor.toBool() ? -1 : 0;
            ok = true;
            break;
        case QMetaType::QString:
            // Text goes through the regional number reader, and text it rejects leaves ok false,
            // which ends as a type mismatch.
            if (const auto lido = Motor::Dialeto::LerNumeroRegional(valor.toString())) {
                numero = *lido;
                ok = true;
            }
            break;
        default:
            if (valor.canConvert<double>()) numero = valor.toDouble(&ok);
            break;
    }
    if (!ok || !std::isfinite(numero)) throw Camada::ErroExecucao(Camada::ErroTiposIncompativeis);
    // Under the default rounding mode 2.5 gives 2, 3.5 gives 4 and -0.5 gives -0, which casts to
    // 0.
    const double arredondado = std::nearbyint(numero);  // the default rounding: halves to the even one
    // The range is checked on the rounded value: 32767.4 becomes 32767 and passes, while 32767.5
    // becomes 32768 and overflows.
    if (arredondado < std::numeric_limits<qint16>::min() || arredondado > std::numeric_limits<qint16>::max())
        throw Camada::ErroExecucao(Camada::ErroEstouro);
    return static_cast<qint16>(arredondado);
}

QString ComoTexto(const QVariant& valor) {
    // Floating values are written by the dialect's number formatter with its data settings rather
    // than by QVariant's own text.
    if (valor.typeId() == QMetaType::Double || valor.typeId() == QMetaType::Float)
        return Motor::Dialeto::TextoDeNumero(valor.toDouble(), Motor::Dialeto::Dados());
    return valor.toString();
}

}  // namespace

QString Camada_BaseDados::Func_Get_Valor_Conexao(const QString& vConexao, const QString& vChave) {
    // The first case-sensitive match counts even when it sits inside another key. The text after
    // the key, up to the next ';' or the end, is returned. For key "DATABASE=" in
    // "ODBC;DATABASE=Erp;UID=x" this gives "Erp", and a missing key gives an empty string.
    const qsizetype inicio = vConexao.indexOf(vChave, 0, Qt::CaseSensitive);
    if (inicio < 0) return {};
    QString item = vConexao.mid(inicio);
    const qsizetype fim = item.indexOf(QLatin1Char(';'));
    if (fim >= 0) item.truncate(fim);
    return item.mid(vChave.size());
}

qint16 Camada_BaseDados::Outros_Buscar_Dados_CFG() {
    // Defaults are set first, so a missing column, a failed load or an empty table leaves unit 1
    // and empty versions.
    MinhaUN = 1;
    VersaoBase.clear();
    VersaoCompletaBase.clear();

    const QString tabela = QStringLiteral("TABELA_CONFIG");
    const bool temUnidade = Existe_Campo(tabela, QStringLiteral("MINHA_UN"));
    const bool temVersao = Existe_Campo(tabela, QStringLiteral("VERSAO"));
    if (!temUnidade || !temVersao) return 0;

    qint16 tempo = 10;
    Motor::RecordsetPtr rs = CONSULTA_Carregar(tabela, false, true, tempo);
    if (!rs) return 0;
    if (!rs->Eof()) {
        const QVariant unidade = rs->Valor(QStringLiteral("MINHA_UN"));
        // A null unit stays 1, and a non-numeric or out-of-range one throws from ParaInteiro16.
        MinhaUN = unidade.isNull() ? qint16(1) : ParaInteiro16(unidade);
        const QVariant versao = rs->Valor(QStringLiteral("Versao"));
        if (!versao.isNull()) {
            VersaoCompletaBase = ComoTexto(versao);
            // The short version is the first two characters less a trailing dot: "10.02" gives
            // "10" and "9.5" gives "9".
            VersaoBase = VersaoCompletaBase.left(2);
            if (VersaoBase.endsWith(QLatin1Char('.'))) VersaoBase = VersaoBase.left(1);
        }
    }
    rs->Close();
    // Every path that does not throw returns 0, and results reach callers only through MinhaUN,
    // VersaoBase and VersaoCompletaBase.
    return 0;
}

QString Camada_BaseDados::Outros_BuscarNumeroMaquinas() {
    return QStringLiteral("99");
}
