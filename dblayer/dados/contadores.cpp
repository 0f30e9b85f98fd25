// Counter allocation for the ERP's seven tables whose business key is the business unit followed
// by the row's own counter: a temporary key before the insert, the final key right after it.
// One procedure serves the whole family; the table below is all that differs between members.

#include "dblayer/camada_basedados.h"
#include "dblayer/dados/conversoes.h"
#include "dblayer/erros_execucao.h"
#include "util/plataforma.h"

#include <QTime>

#include <array>
#include <limits>

namespace {

struct MembroContador {
    QString tabela;
    QString colunaChave;     // the temporary key, then the final key
    QString colunaContador;  // filled by the database on insert
    QString colunaData;      // stamped with today's date by the swap
    QString Camada_BaseDados::*campoTemporario;
};

enum Membro { Fluxo, Mov, MovBancaria, Cheque, Credito, Senha, Cupom };

const std::array<MembroContador, 7>& Familia() {
    static const std::array<MembroContador, 7> familia = {{
        {QStringLiteral("TABELA_FLUXO"), QStringLiteral("CODIGO_FLUXO"), QStringLiteral("CODIGO"),
         QStringLiteral("DATA_INCLUSAO"), &Camada_BaseDados::CodigoFluxoTemp},
        {QStringLiteral("TABELA_MOV"), QStringLiteral("CODIGO_CONTADOR"), QStringLiteral("CONTADOR"),
         QStringLiteral("DATA_INCLUSAO"), &Camada_BaseDados::CodigoMovTemp},
        {QStringLiteral("TABELA_MOV_BANCARIA"), QStringLiteral("CODIGO_MOV_BANCARIA"),
         QStringLiteral("CODIGO"), QStringLiteral("DATA_INCLUSAO"), &Camada_BaseDados::CodigoMovBancariaTemp},
        {QStringLiteral("TABELA_CHEQUE"), QStringLiteral("CODIGO"), QStringLiteral("CONTADOR"),
         QStringLiteral("DATA_INCLUSAO"), &Camada_BaseDados::CodigoChequeTemp},
        {QStringLiteral("TABELA_CREDITOS"), QStringLiteral("CODIGO_CONTADOR"), QStringLiteral("CODIGO"),
         QStringLiteral("DATA_ATUALIZADO"), &Camada_BaseDados::CodigoCreditoTemp},
        {QStringLiteral("TABELA_USO_SENHA"), QStringLiteral("CODIGO_CONTADOR"), QStringLiteral("CONTADOR"),
         QStringLiteral("DATA_INCLUSAO"), &Camada_BaseDados::CodigoSenhaTemp},
        {QStringLiteral("TABELA_USO_CUPONS"), QStringLiteral("CODIGO_CONTADOR"), QStringLiteral("CONTADOR"),
         QStringLiteral("DATA_ATUALIZADO"), &Camada_BaseDados::CodigoCupomTemp},
    }};
    return familia;
}

constexpr int kTentativas = 10;
constexpr double kPausaSegundos = 0.5;

// A whole number with at least `digitos` digits, the sign in front of the zeros (format "00").
QString ComZeros(qint64 numero, int digitos) {
    const QString corpo =
        QStringLiteral("%1").arg(numero < 0 ? -numero : numero, digitos, 10, QLatin1Char('0'));
    return numero < 0 ? QLatin1Char('-') + corpo : corpo;
}

}  // namespace

int Camada_BaseDados::Func_Membro_Contador(const QString& vTabela) {
    const QString tabela = vTabela.toUpper();
    const auto& familia = Familia();
    for (std::size_t i = 0; i < familia.size(); ++i) {
        if (familia[i].tabela == tabela) return static_cast<int>(i);
    }
    return -1;
}

QString Camada_BaseDados::Func_Codigo_Temporario(int vMembro) const {
    return this->*Familia()[vMembro].campoTemporario;
}

QString Camada_BaseDados::Func_Buscar_Codigo(int vMembro) {
    Plataforma::Interface& plataforma = Plataforma::Atual();
    // A random part of 1 to 987 and the clock's minutes and seconds make clashes between stations
    // unlikely; the number is negative so that it never meets a final key.
    const int aleatorio = static_cast<int>(987 * plataforma.Aleatorio() + 1);
    const QTime hora = plataforma.Agora().time();
    const QString junto = ComZeros(aleatorio, 3) + ComZeros(hora.minute(), 2) + ComZeros(hora.second(), 2);
    const QString temporario = QString::number(-junto.toLongLong()) + MinhaMaquina;
    this->*Familia()[vMembro].campoTemporario = temporario;
    return temporario;
}

void Camada_BaseDados::Sub_Trocar_Codigo(int vMembro) {
    const MembroContador& membro = Familia()[vMembro];
    QString& codigo = this->*membro.campoTemporario;
    for (int tentativa = 0; tentativa < kTentativas; ++tentativa) {
        qint16 tempo = 270;
        Motor::RecordsetPtr consulta = CONSULTA_Carregar(
            QStringLiteral("SELECT ") + membro.colunaContador + QStringLiteral(" FROM ") + membro.tabela +
                QStringLiteral(" WHERE ") + membro.colunaChave + QStringLiteral(" = ") + codigo,
            false, false, tempo);
        // The failed look-up has been reported; the insert's caller learns that the swap stopped.
        if (!consulta) throw Camada::ErroExecucao(Camada::ErroObjetoNaoDefinido);
        const bool achou = !consulta->Eof();
        QVariant valor;
        if (achou) valor = consulta->Valor(membro.colunaContador);
        consulta->Close();
        qint64 contador = 0;
        if (achou)
            contador = Edicao::ParaInteiro(valor, std::numeric_limits<qint32>::min(),
                                           std::numeric_limits<qint32>::max());

        if (contador > 0) {
            const QString texto = ComZeros(MinhaUN, 2) + ComZeros(contador, 8);
            bool ok = false;
            const qint64 chave = texto.toLongLong(&ok);
            if (!ok || chave > std::numeric_limits<qint32>::max() ||
                chave < std::numeric_limits<qint32>::min())
                throw Camada::ErroExecucao(Camada::ErroEstouro);
            EDITAR_CampoValor(membro.colunaChave, QString::number(chave), 1);
            EDITAR_CampoValor(membro.colunaData, Plataforma::Atual().Agora().date(), 3);
            EDITAR_Executar_UPDATE(membro.tabela, membro.colunaChave + QStringLiteral(" = ") + codigo, false,
                                   false, 3);
            // A swap that failed (reported by the command) or found the row no longer there left
            // the row with its temporary key: the field keeps it, so the caller never writes
            // children under a key no row has.
            if (ErroNumero == 0 && RegistrosAfetados > 0) codigo = QString::number(chave);
            return;
        }
        Sub_Aguardar(kPausaSegundos);
    }
}

void Camada_BaseDados::Sub_Aguardar(double vSegundos) {
    Plataforma::Interface& plataforma = Plataforma::Atual();
    const double inicio = plataforma.SegundosDesdeMeiaNoite();
    for (;;) {
        double decorrido = plataforma.SegundosDesdeMeiaNoite() - inicio;
        if (decorrido < 0) decorrido += 24 * 60 * 60;  // the clock passed midnight
        if (decorrido >= vSegundos) return;
        plataforma.ProcessarEventos();
        plataforma.Dormir(10);  // no need to hold the processor between two looks at the clock
    }
}

QString Camada_BaseDados::Editar_Buscar_CodigoFluxo() {
    return Func_Buscar_Codigo(Fluxo);
}
QString Camada_BaseDados::Editar_Buscar_CodigoMov() {
    return Func_Buscar_Codigo(Mov);
}
QString Camada_BaseDados::Editar_Buscar_CodigoMovBancaria() {
    return Func_Buscar_Codigo(MovBancaria);
}
QString Camada_BaseDados::Editar_Buscar_CodigoCheque() {
    return Func_Buscar_Codigo(Cheque);
}
QString Camada_BaseDados::Editar_Buscar_CodigoCredito() {
    return Func_Buscar_Codigo(Credito);
}
QString Camada_BaseDados::Editar_Buscar_CodigoSenha() {
    return Func_Buscar_Codigo(Senha);
}
QString Camada_BaseDados::Editar_Buscar_CodigoCupom() {
    return Func_Buscar_Codigo(Cupom);
}

void Camada_BaseDados::Editar_Trocar_CodigoFluxo() {
    Sub_Trocar_Codigo(Fluxo);
}
void Camada_BaseDados::Editar_Trocar_CodigoMov() {
    Sub_Trocar_Codigo(Mov);
}
void Camada_BaseDados::Editar_Trocar_CodigoMovBancaria() {
    Sub_Trocar_Codigo(MovBancaria);
}
void Camada_BaseDados::Editar_Trocar_CodigoCheque() {
    Sub_Trocar_Codigo(Cheque);
}
void Camada_BaseDados::Editar_Trocar_CodigoCredito() {
    Sub_Trocar_Codigo(Credito);
}
void Camada_BaseDados::Editar_Trocar_CodigoSenha() {
    Sub_Trocar_Codigo(Senha);
}
void Camada_BaseDados::Editar_Trocar_CodigoCupom() {
    Sub_Trocar_Codigo(Cupom);
}
