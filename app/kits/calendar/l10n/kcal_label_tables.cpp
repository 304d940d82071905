/*
 * Holds the calendar's fixed labels, month names and weekday names as constant string tables that
 * are read by index. Labels take the language as second index, while months and weekdays take it
 * as first.
 */
#include "kits/calendar/l10n/kcal_label_tables.h"

namespace quilta::kcal_tables {

// Rows must stay in the order of the Fixed enum: kFixed[Week][1] reads the fifth row and gives
// "Week".
const char* const kFixed[FixedCount][4] = {
    {"Hoje", "Today", "Ngayon", "今日"},
    {"Anterior", "Previous", "Nakaraan", "前へ"},
    {"Próximo", "Next", "Susunod", "次へ"},
    {"Dia", "Day", "Araw", "日"},
    {"Semana", "Week", "Linggo", "週"},
    {"Mês", "Month", "Buwan", "月"},
    {"Lista", "List", "Listahan", "一覧"},
    {"Ano", "Year", "Taon", "年間"},
    {"Dias úteis", "Weekdays", "Mga araw ng trabaho", "平日"},
    {"Dia de trabalho", "Workday", "Araw ng trabaho", "出勤日"},
    {"Nenhum item neste mês.", "No items this month.", "Walang item ngayong buwan.", "この月の予定はありません。"},
    {"Feriado", "Holiday", "Pista opisyal", "国民の祝日"},
    {"Quantidade de itens", "Number of items", "Bilang ng item", "予定の数"},
    {"Dia todo", "All day", "Buong araw", "終日"},
};

// Indexed by language, then by month minus 1. There are three rows, so language index 3 (ja) must
// not be used here.
const char* const kMonths[3][12] = {
    {"janeiro", "fevereiro", "março", "abril", "maio", "junho", "julho", "agosto", "setembro", "outubro",
     "novembro", "dezembro"},
    {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October",
     "November", "December"},
    {"Enero", "Pebrero", "Marso", "Abril", "Mayo", "Hunyo", "Hulyo", "Agosto", "Setyembre", "Oktubre",
     "Nobyembre", "Disyembre"},
};

// QDate::dayOfWeek() % 7 gives the second index, since Qt numbers Sunday 7.
const char* const kWeekdays[4][7] = {
    {"Dom", "Seg", "Ter", "Qua", "Qui", "Sex", "Sáb"},
    {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"},
    {"Lin", "Lun", "Mar", "Miy", "Huw", "Biy", "Sab"},
    {"日", "月", "火", "水", "木", "金", "土"},
};

}  // namespace quilta::kcal_tables
