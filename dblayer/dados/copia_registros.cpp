// Record copying: the current record of a recordset queued as field/value pairs for a table that
// has (some of) the same columns.

#include "dblayer/camada_basedados.h"
#include "dblayer/dados/conversoes.h"
#include "dblayer/erros_execucao.h"
#include "dblayer/texto_erp.h"

#include <QDateTime>

#include <array>
#include <charconv>

namespace {

constexpr int kTipoHora = 22;  // the engine's Time type

// A time of day alone: day 0 of the engine's calendar with a time that is not midnight.
bool SoHora(const QVariant& valor) {
    if (valor.typeId() == QMetaType::QTime) return valor.toTime() != QTime(0, 0);
    if (valor.typeId() != QMetaType::QDateTime) return false;
    const QDateTime momento = valor.toDateTime();
    return momento.date() == QDate(1899, 12, 30) && momento.time() != QTime(0, 0);
}

// The INSERT builder's type code for a column of the engine's data type.
qint32 CodigoDoTipo(int tipo, const QVariant& valor) {
    switch (tipo) {
        case Motor::dbBoolean:
            return 5;
        case Motor::dbByte:
        case Motor::dbInteger:
        case Motor::dbLong:
            return 1;
        case Motor::dbCurrency:
        case Motor::dbSingle:
        case Motor::dbDouble:
            return 2;
        case Motor::dbDate:
        case kTipoHora:
            // A value long enough to carry a time of day keeps it; so does a time alone, which
            // the date-only code would turn into midnight of day 0.
            if (Edicao::ValorNulo(valor)) return 3;
            if (Camada::Aparar(Edicao::TextoRegional(valor)).size() >= 12) return 4;
            if (SoHora(valor)) return 4;
            return 3;
        case Motor::dbText:
        case Motor::dbMemo:
            return 0;
        default:
            return 6;
    }
}

// Queues a pair whose value is already written as SQL.
void Enfileirar(Camada_BaseDados& camada, const QString& campo, const QString& valorSql) {
    auto par = std::make_shared<Camada_BaseDados_Estrutura>();
    par->AddCampoValor(campo, valorSql);
    camada.EditarCampoValor.push_back(std::move(par));
}

// A Single or Double in the shortest text that reads back as the same number, with a point.
QString NumeroExato(const QVariant& valor) {
    std::array<char, 64> texto{};
    const auto fim = valor.typeId() == QMetaType::Float
                         ? std::to_chars(texto.data(), texto.data() + texto.size(), valor.toFloat())
                         : std::to_chars(texto.data(), texto.data() + texto.size(), valor.toDouble());
    if (fim.ec != std::errc()) throw Camada::ErroExecucao(Camada::ErroEstouro);
    return QString::fromLatin1(texto.data(), fim.ptr - texto.data());
}

bool Branco(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\n');
}

}  // namespace

bool Camada_BaseDados::EDITAR_CopiarRegistros(const Motor::RecordsetPtr& RSTabelaOrigem,
                                              const QString& vRestricoes, const QString& vNaoNulos,
                                              const QString& vTabelaRecebidaDireto) {
    try {
        if (!RSTabelaOrigem) throw Camada::ErroExecucao(Camada::ErroObjetoNaoDefinido);

        QString destino;
        if (!Camada::Aparar(vTabelaRecebidaDireto).isEmpty()) {
            destino = vTabelaRecebidaDireto.toUpper();
        } else {
            // The recordset's name is its table or statement; on the server's read-only path it is
            // the saved definition, whose stored statement names the table.
            const QString fonte =
                BancoAccess() ? RSTabelaOrigem->Name() : Func_Get_SQL_Consulta(RSTabelaOrigem->Name());
            const QString texto = fonte.toUpper();
            if (texto.left(7) == QLatin1String("TABELA_")) {
                destino = texto;
            } else {
                const qsizetype inicio = texto.indexOf(QLatin1String("TABELA_"));
                if (inicio < 0) throw Camada::ErroExecucao(Camada::ErroArgumentoInvalido);
                // The name ends at the first blank or line break after it.
                qsizetype fim = inicio;
                while (fim < texto.size() && !Branco(texto.at(fim))) ++fim;
                destino = texto.mid(inicio, fim - inicio);
            }
        }

        const QString restricoes = vRestricoes.toUpper();
        Motor::Colecao<Motor::Field>& campos = RSTabelaOrigem->Fields();
        const int total = campos.Count();
        for (int i = 0; i < total; ++i) {
            Motor::FieldPtr campo = campos.Item(i);
            const QString nome = campo->Name();
            if (!Existe_Campo(destino, nome)) continue;
            const QString marca = QLatin1Char(',') + nome.toUpper() + QLatin1Char(',');
            if (restricoes.contains(marca)) {
                if (vNaoNulos.contains(marca)) EDITAR_CampoValor(nome, QStringLiteral("0"), 1);
                continue;
            }
            const QVariant valor = campo->Value();
            const int tipo = campo->Type();
            if (Edicao::ValorNulo(valor)) {
                EDITAR_CampoValor(nome, valor, CodigoDoTipo(tipo, valor));
            } else if (tipo == Motor::dbText || tipo == Motor::dbMemo) {
                // A copy keeps the text as it is: the text code would trim it.
                Enfileirar(*this, nome, Con_Texto(valor.toString()));
            } else if (BancoSqlServer() && valor.typeId() == QMetaType::QByteArray) {
                // Bytes go to the server as a binary literal; their raw text would break the
                // statement or store other bytes.
                Enfileirar(*this, nome,
                           QStringLiteral("0x") + QString::fromLatin1(valor.toByteArray().toHex()));
            } else if (tipo == Motor::dbSingle || tipo == Motor::dbDouble) {
                // ... and the number whole: the decimal code would round it to four places.
                QVariant numero = NumeroExato(valor);
                Enfileirar(*this, nome, Con_Valor(numero, false));
            } else {
                EDITAR_CampoValor(nome, valor, CodigoDoTipo(tipo, valor));
            }
        }
        return true;
    } catch (const Motor::ErroEngine&) {
        return false;
    }
}
