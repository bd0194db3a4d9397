/*
 * Gives the program's numbered vocabularies their text, turns text back into numbers, and decides
 * which security codes belong to a board kind. In the kind, board and market tables a row's place
 * is its number, shifted by one for data kinds, so inserting or moving a row renumbers those
 * behind it. Number-to-text functions return an empty view for an unknown number; text-to-number
 * functions scan their table in order and return nullopt without a match, except BoardKindOfName,
 * which returns 0. Board membership goes from IsCodeInBoardKinds to IsCodeInBoardKind, which asks
 * either a shared code predicate or the row's ranges. The tables are constant, and no function
 * here changes any state.
 */
#include "core/Vocabulary.h"

#include "core/StockCode.h"
#include "platform/Text.h"

namespace qa {
namespace {

// One row of a vocabulary. The number is not stored but follows from the row's position, and each
// table counts for itself: "PZYG" is data kind 65, signal kind 45 and calculation-state kind 6. A
// number must therefore stay with the functions of its own vocabulary, or it yields a valid but
// unrelated text. Both views point at string literals, which live as long as the program.
struct VocabRow {
  std::string_view code;
  std::string_view name;
};

// Data kinds -1..79: row i is kind i - 1.
constexpr VocabRow kDataKinds[] = {
    {"None", "无"},                      // -1
    {"All", "全部"},                     // 0
    {"RX", "日线"},                      // 1
    {"ZX", "中线"},                      // 2
    {"DX", "短线"},                      // 3
    {"FY", "方圆"},                      // 4
    {"YJJB", "域加级别"},                // 5
    {"GDDD", "碧波通宝(日)"},            // 6
    {"FYZS", "方圆总数"},                // 7
    {"ZJLX", "资金流向"},                // 8
    {"BZTD", "八阵图(日)"},              // 9
    {"GDDW", "碧波通宝(周)"},            // 10
    {"GDDM", "碧波通宝(月)"},            // 11
    {"BZTW", "八阵图(周)"},              // 12
    {"BZTM", "八阵图(月)"},              // 13
    {"ZWXD", "子午线(日)"},              // 14
    {"ZWXW", "子午线(周)"},              // 15
    {"ZWXM", "子午线(月)"},              // 16
    {"YSS_B", "云搜索(B)"},              // 17
    {"YSS_C", "云搜索(C)"},              // 18
    {"YSS_D", "云搜索(D)"},              // 19
    {"YSS_E", "云搜索(E)"},              // 20
    {"YSS_F", "云搜索(F)"},              // 21
    {"YSS_G", "云搜索(G)"},              // 22
    {"QKXD", "乾坤线(日)"},              // 23
    {"QKXW", "乾坤线(周)"},              // 24
    {"QKXM", "乾坤线(月)"},              // 25
    {"YSS_M", "云搜索(M)"},              // 26
    {"YSS_N", "云搜索(N)"},              // 27
    {"YSS_V", "云搜索(V)"},              // 28
    {"YSS_W", "云搜索(W)"},              // 29
    {"YSS_H", "云搜索(H)"},              // 30
    {"YSS_K", "云搜索(K)"},              // 31
    {"YSS_Q", "云搜索(Q)"},              // 32
    {"YSS_Z", "云搜索(Z)"},              // 33
    {"YSS_P", "云搜索(P)"},              // 34
    {"YSS_R", "云搜索(R)"},              // 35
    {"YSS_S", "云搜索(S)"},              // 36
    {"YSS_U", "云搜索(U)"},              // 37
    {"YSS_X", "云搜索(X)"},              // 38
    {"YSS_Y", "云搜索(Y)"},              // 39
    {"YSS_Q1", "云搜索(Q1)"},            // 40
    {"YSS_V1", "云搜索(V1)"},            // 41
    {"YSS_N1", "云搜索(N1)"},            // 42
    {"YSS_M1", "云搜索(M1)"},            // 43
    {"YSS_M2", "云搜索(M2)"},            // 44
    {"YSS_ALL", "云搜索(全部)"},         // 45
    {"YSS_Q2", "云搜索(Q2)"},            // 46
    {"SCRQ", "市场人气"},                // 47
    {"RZRQ", "融资融券"},                // 48
    {"GPDM_RZRQ", "股票代码_融资融券"},  // 49
    {"GZQH_CCTJ", "股指期货_持仓统计"},  // 50
    {"YSS_T", "云搜索(T)"},              // 51
    {"YSS_T1", "云搜索(T1)"},            // 52
    {"YSS_T2", "云搜索(T2)"},            // 53
    {"YSS_T3", "云搜索(T3)"},            // 54
    {"YSS_L", "云搜索(L)"},              // 55
    {"YSS_L1", "云搜索(L1)"},            // 56
    {"YSS_L2", "云搜索(L2)"},            // 57
    {"YSS_L3", "云搜索(L3)"},            // 58
    {"YSS_L4", "云搜索(L4)"},            // 59
    {"YSS_L5", "云搜索(L5)"},            // 60
    {"YSS_L6", "云搜索(L6)"},            // 61
    {"YSS_L7", "云搜索(L7)"},            // 62
    {"YSS_T4", "云搜索(T4)"},            // 63
    {"KPL", "开盘量"},                   // 64
    {"PZYG", "盘中云股"},                // 65
    {"YSS_T6", "云搜索(T6)"},            // 66
    {"FXTS", "风险提示"},                // 67
    {"JHTS", "机会提示"},                // 68
    {"QSSS", "强势搜索"},                // 69
    {"JZTJ", "J值区间统计"},             // 70
    {"KXBZ", "K线标志"},                 // 71
    {"ZXRQ", "澜岳中线人气"},            // 72
    {"YJJBRQ", "澜岳域加级别人气"},      // 73
    {"GDDRQ", "碧波通宝高低点人气"},     // 74
    {"FJXX", "日线补充数据"},            // 75
    {"ZQTS", "碧波通宝(周期提示)"},      // 76
    {"LSAN", "碧波通宝(历史案例)"},      // 77
    {"ZQRX", "日线(周期)"},              // 78
    {"JHJJL", "集合竞价量"},             // 79
};

// Signal kinds 0..155, in THLSignalType order.
constexpr VocabRow kSignalTypes[] = {
    {"HIGH", "高点"},                         // 0
    {"LOW", "低点"},                          // 1
    {"BZT", "八阵图"},                        // 2
    {"HIGHLOW", "高低点"},                    // 3
    {"YSS_A", "云搜索A"},                     // 4
    {"YSS_B", "云搜索B"},                     // 5
    {"YSS_C", "云搜索C"},                     // 6
    {"YSS_D", "云搜索D"},                     // 7
    {"YSS_E", "云搜索E"},                     // 8
    {"YSS_F", "云搜索F"},                     // 9
    {"YSS_G", "云搜索G"},                     // 10
    {"YSS_M", "云搜索M"},                     // 11
    {"YSS_N", "云搜索N"},                     // 12
    {"YSS_V", "云搜索V"},                     // 13
    {"YSS_W", "云搜索W"},                     // 14
    {"YSS_H", "云搜索H"},                     // 15
    {"YSS_K", "云搜索K"},                     // 16
    {"YSS_Q", "云搜索Q"},                     // 17
    {"YSS_Z", "云搜索Z"},                     // 18
    {"YSS_P", "云搜索P"},                     // 19
    {"YSS_R", "云搜索R"},                     // 20
    {"YSS_S", "云搜索S"},                     // 21
    {"YSS_U", "云搜索U"},                     // 22
    {"YSS_X", "云搜索X"},                     // 23
    {"YSS_Y", "云搜索Y"},                     // 24
    {"YSS_Q1", "云搜索Q1"},                   // 25
    {"YSS_V1", "云搜索V1"},                   // 26
    {"YSS_N1", "云搜索N1"},                   // 27
    {"YSS_M1", "云搜索M1"},                   // 28
    {"YSS_M2", "云搜索M2"},                   // 29
    {"YSS_Q2", "云搜索Q2"},                   // 30
    {"YSS_T", "云搜索T"},                     // 31
    {"YSS_T1", "云搜索T1"},                   // 32
    {"YSS_T2", "云搜索T2"},                   // 33
    {"YSS_T3", "云搜索T3"},                   // 34
    {"YSS_L", "云搜索L"},                     // 35
    {"YSS_L1", "云搜索L1"},                   // 36
    {"YSS_L2", "云搜索L2"},                   // 37
    {"YSS_L3", "云搜索L3"},                   // 38
    {"YSS_L4", "云搜索L4"},                   // 39
    {"YSS_L5", "云搜索L5"},                   // 40
    {"YSS_L6", "云搜索L6"},                   // 41
    {"YSS_L7", "云搜索L7"},                   // 42
    {"YSS_T4", "云搜索T4"},                   // 43
    {"QC", "清仓"},                           // 44
    {"PZYG", "盘中云股"},                     // 45
    {"YSS_T6", "云搜索T6"},                   // 46
    {"FXTS", "风险提示"},                     // 47
    {"JHTS", "机会提示"},                     // 48
    {"DXCX", "多选查询"},                     // 49
    {"QSSS", "强势股推荐"},                   // 50
    {"JC", "建仓"},                           // 51
    {"SMXH", "生命信号"},                     // 52
    {"SWXH", "死亡信号"},                     // 53
    {"ZNM", "智能马"},                        // 54
    {"JJKQ", "激进快枪"},                     // 55
    {"CSJY", "出手就有"},                     // 56
    {"HXMT", "红霞满天"},                     // 57
    {"QLZY", "潜龙在渊"},                     // 58
    {"WLCK", "万里长空"},                     // 59
    {"FRCS", "芙蓉出水"},                     // 60
    {"YMDX", "一枚点心"},                     // 61
    {"ZZT", "找涨停"},                        // 62
    {"HBDF", "含苞待放"},                     // 63
    {"FMTK", "飞马腾空"},                     // 64
    {"HKED", "花开二度"},                     // 65
    {"SPBW", "十拿九稳"},                     // 66
    {"ZDN", "抓大牛"},                        // 67
    {"SGYX", "曙光又现"},                     // 68
    {"KZJY", "空中加油"},                     // 69
    {"YZQT", "一柱擎天"},                     // 70
    {"CJKJ", "超级矿机"},                     // 71
    {"SS4", "桦总搜索4"},                     // 72
    {"CSZJ", "乘胜追击"},                     // 73
    {"SZDT", "守株待兔"},                     // 74
    {"JDFJ", "绝地反击"},                     // 75
    {"FYSS", "丰盈搜索"},                     // 76
    {"JNZB", "股神指路"},                     // 77
    {"HNT", "vov"},                           // 78
    {"KJKC", "快进快出"},                     // 79
    {"FYSS_A", "丰盈搜索A"},                  // 80
    {"FYSS_B", "丰盈搜索B"},                  // 81
    {"FYSS_K", "丰盈搜索K"},                  // 82
    {"FYSS_M", "丰盈搜索M"},                  // 83
    {"FYSS_W", "丰盈搜索W"},                  // 84
    {"GSS_A", "根搜索A"},                     // 85
    {"FYSS_W+", "丰盈搜索W+"},                // 86
    {"GSS_B", "根搜索B"},                     // 87
    {"GSS_C", "根搜索C"},                     // 88
    {"GSS_D", "根搜索D"},                     // 89
    {"GSS_E", "根搜索E"},                     // 90
    {"GSS_F", "根搜索F"},                     // 91
    {"GSS_G", "根搜索G"},                     // 92
    {"GSS_H", "根搜索H"},                     // 93
    {"GSS_I", "根搜索I"},                     // 94
    {"GSS_J", "根搜索J"},                     // 95
    {"GSS_N", "根搜索N"},                     // 96
    {"GSS_O", "根搜索O"},                     // 97
    {"GSS_P", "根搜索P"},                     // 98
    {"GSS_K", "根搜索K"},                     // 99
    {"GSS_L", "根搜索L"},                     // 100
    {"GSS_M", "根搜索M"},                     // 101
    {"GSS_Q", "根搜索Q"},                     // 102
    {"GSS_T", "根搜索T"},                     // 103
    {"GSS_W", "根搜索W"},                     // 104
    {"GSS_X", "根搜索X"},                     // 105
    {"GSS_Y", "根搜索Y"},                     // 106
    {"GSS_Z", "根搜索Z"},                     // 107
    {"GSS_A+", "根搜索A+"},                   // 108
    {"NGSS_M+", "牛根搜索M+"},                // 109
    {"GSS_M+", "根搜索M+"},                   // 110
    {"FYSS_Q+", "丰盈搜索Q+"},                // 111
    {"FYSS_V+", "丰盈搜索V+"},                // 112
    {"FYSS_K+", "丰盈搜索K+"},                // 113
    {"JJDB", "加急电报"},                     // 114
    {"NGSS_Q+", "牛根搜索Q+"},                // 115
    {"NGSS_W+", "牛根搜索W+"},                // 116
    {"NGSS_D", "牛根搜索D"},                  // 117
    {"NGSS_X", "牛根搜索X"},                  // 118
    {"NGSS_Y", "牛根搜索Y"},                  // 119
    {"NGSS_D+", "牛根搜索D+"},                // 120
    {"NGSS_N", "牛根搜索N"},                  // 121
    {"JYTS", "交易提示"},                     // 122
    {"NLTX", "didu"},                         // 123
    {"NLTX_B", "diduB"},                      // 124
    {"NLTX_C", "diduC"},                      // 125
    {"NLTX_V", "diduV"},                      // 126
    {"BWSS", "viza"},                         // 127
    {"DXYX", "短线英雄"},                     // 128
    {"BBCY", "百步穿杨"},                     // 129
    {"BWSS_LZ", "viza(桦总)"},                // 130
    {"YJXZ_TJ", "域加级别安全区(修正条件)"},  // 131
    {"CFQ", "财富球"},                        // 132
    {"XJC", "减仓处理"},                      // 133
    {"ZDYXG", "自定义选股"},                  // 134
    {"DDJG", "低点荐股"},                     // 135
    {"CFQ3A", "域加级别荐股"},                // 136
    {"CKMM", "财库密码"},                     // 137
    {"LMD", "灵敏度"},                        // 138
    {"AIJG", "AI操盘"},                       // 139
    {"JJZF_N", "激进战法之牛股跟踪器"},       // 140
    {"YJGPC_B", "激进股票池"},                // 141
    {"YJXZ_GD", "域加级别安全区(高点修正)"},  // 142
    {"YJXZ_DD", "域加级别安全区(低点修正)"},  // 143
    {"QC_A", "清仓A"},                        // 144
    {"QAAI", "AI天使"},                       // 145
    {"NLTX_D", "diduD"},                      // 146
    {"JJGC", "激进股池"},                     // 147
    {"NLTX_H", "diduH"},                      // 148
    {"YJGPC_C", "zud股票池"},                 // 149
    {"YJGPC_A", "稳健股票池"},                // 150
    {"NLTX_G", "diduG"},                      // 151
    {"NLTX_E", "diduE"},                      // 152
    {"NLTX_M", "diduM"},                      // 153
    {"NLTX_Z", "diduZ"},                      // 154
    {"NLTX_Q", "diduQ"},                      // 155
};

// Calculation-state kinds 0..130.
constexpr VocabRow kCalcStateKinds[] = {
    {"FyStat", "方圆统计"},                                // 0
    {"LevelSignal", "搜2"},                                // 1
    {"Calculate", "收盘计算"},                             // 2
    {"HighLow", "碧波通宝高低点涨跌幅概率统计"},           // 3
    {"StockCode", "股票代码"},                             // 4
    {"YSS_PZ", "云搜索盘中"},                              // 5
    {"PZYG", "盘中云股"},                                  // 6
    {"FXTS", "风险提示"},                                  // 7
    {"JHTS", "机会提示"},                                  // 8
    {"QSSS", "强势股推荐"},                                // 9
    {"MACD_MMXH", "新生死信号"},                           // 10
    {"SZXM", "四只小猫"},                                  // 11
    {"XYJG", "XY荐股"},                                    // 12
    {"OpeningPushCount", "盘中荐股"},                      // 13
    {"PZYG_TGHD", "云股投顾"},                             // 14
    {"LHYC", "量化预测"},                                  // 15
    {"ZNM", "智能马"},                                     // 16
    {"ZZT", "找涨停"},                                     // 17
    {"JJKQ", "激进快枪"},                                  // 18
    {"CSJY", "出手就有"},                                  // 19
    {"HXMT", "红霞满天"},                                  // 20
    {"QLZY", "潜龙在渊"},                                  // 21
    {"WLCK", "万里长空"},                                  // 22
    {"FRCS", "芙蓉出水"},                                  // 23
    {"HBDF", "含苞待放"},                                  // 24
    {"FMTK", "飞马腾空"},                                  // 25
    {"HKED", "花开二度"},                                  // 26
    {"SPBW", "十拿九稳"},                                  // 27
    {"SGYX", "曙光又现"},                                  // 28
    {"KZJY", "空中加油"},                                  // 29
    {"YZQT", "一柱擎天"},                                  // 30
    {"CJKJ", "超级矿机"},                                  // 31
    {"SS4", "桦总搜索4"},                                  // 32
    {"CSZJ", "乘胜追击"},                                  // 33
    {"SZDT", "守株待兔"},                                  // 34
    {"JDFJ", "绝地反击"},                                  // 35
    {"KDJ2_JZTJ", "J值区间统计"},                          // 36
    {"QAZXRQ", "澜岳中线人气"},                            // 37
    {"FYSS", "丰盈搜索"},                                  // 38
    {"JNZB", "股神指路"},                                  // 39
    {"HNT", "vov"},                                        // 40
    {"KJKC", "快进快出"},                                  // 41
    {"YJJBRQ", "澜岳域加级别人气"},                        // 42
    {"DYWQ_GDDRQ", "碧波通宝高低点人气"},                  // 43
    {"FYSS_A", "丰盈搜索A"},                               // 44
    {"FYSS_B", "丰盈搜索B"},                               // 45
    {"FYSS_K", "丰盈搜索K"},                               // 46
    {"FYSS_M", "丰盈搜索M"},                               // 47
    {"FYSS_W", "丰盈搜索W"},                               // 48
    {"GSS_A", "根搜索A"},                                  // 49
    {"DYWQ_GD", "碧波通宝高点多周期"},                     // 50
    {"DYWQ_DD", "碧波通宝低点多周期"},                     // 51
    {"DYWQ_GDD", "碧波通宝高低点多周期"},                  // 52
    {"FYSS_W+", "丰盈搜索W+"},                             // 53
    {"GSS_B", "根搜索B"},                                  // 54
    {"GSS_C", "根搜索C"},                                  // 55
    {"GSS_D", "根搜索D"},                                  // 56
    {"GSS_E", "根搜索E"},                                  // 57
    {"GSS_F", "根搜索F"},                                  // 58
    {"GSS_G", "根搜索G"},                                  // 59
    {"GSS_H", "根搜索H"},                                  // 60
    {"GSS_I", "根搜索I"},                                  // 61
    {"GSS_J", "根搜索J"},                                  // 62
    {"GSS_N", "根搜索N"},                                  // 63
    {"GSS_O", "根搜索O"},                                  // 64
    {"GSS_P", "根搜索P"},                                  // 65
    {"GSS_K", "根搜索K"},                                  // 66
    {"GSS_L", "根搜索L"},                                  // 67
    {"GSS_M", "根搜索M"},                                  // 68
    {"GSS_Q", "根搜索Q"},                                  // 69
    {"GSS_T", "根搜索T"},                                  // 70
    {"GSS_W", "根搜索W"},                                  // 71
    {"GSS_X", "根搜索X"},                                  // 72
    {"GSS_Y", "根搜索Y"},                                  // 73
    {"GSS_Z", "根搜索Z"},                                  // 74
    {"GSS_A+", "根搜索A+"},                                // 75
    {"NGSS_M+", "牛根搜索M+"},                             // 76
    {"GSS_M+", "根搜索M+"},                                // 77
    {"FYSS_Q+", "丰盈搜索Q+"},                             // 78
    {"FYSS_V+", "丰盈搜索V+"},                             // 79
    {"FYSS_K+", "丰盈搜索K+"},                             // 80
    {"JJDB", "加急电报"},                                  // 81
    {"STK_PHSJ", "股票盘后数据"},                          // 82
    {"NGSS_Q+", "牛根搜索Q+"},                             // 83
    {"NGSS_W+", "牛根搜索W+"},                             // 84
    {"DYWQ_ZQTS", "碧波通宝高低点周期提示"},               // 85
    {"DYWQ_ZQTS_TEST", "碧波通宝高低点周期提示(桦总版)"},  // 86
    {"NGSS_D", "牛根搜索D"},                               // 87
    {"NGSS_X", "牛根搜索X"},                               // 88
    {"NGSS_Y", "牛根搜索Y"},                               // 89
    {"NGSS_D+", "牛根搜索D+"},                             // 90
    {"NGSS_N", "牛根搜索N"},                               // 91
    {"JYTS", "交易提示"},                                  // 92
    {"NLTX", "didu"},                                      // 93
    {"NLTX_B", "diduB"},                                   // 94
    {"NLTX_C", "diduC"},                                   // 95
    {"NLTX_V", "diduV"},                                   // 96
    {"BWSS", "viza"},                                      // 97
    {"DXYX", "短线英雄"},                                  // 98
    {"BBCY", "百步穿杨"},                                  // 99
    {"YJJB", "域加级别指标"},                              // 100
    {"ZXZB", "中线指标"},                                  // 101
    {"DXZB", "短线指标"},                                  // 102
    {"FYZB", "方圆指标"},                                  // 103
    {"GDD", "碧波通宝高低点(日周月)"},                     // 104
    {"BZT", "八阵图"},                                     // 105
    {"ZJLX", "资金流向"},                                  // 106
    {"ZWX", "子午线"},                                     // 107
    {"QKX", "乾坤线"},                                     // 108
    {"YSS", "云搜索"},                                     // 109
    {"SCRQ", "市场人气"},                                  // 110
    {"KPL", "开盘量"},                                     // 111
    {"JHJJ", "集合竞价"},                                  // 112
    {"QAGPLB", "澜岳股票列表(信号集合)"},                  // 113
    {"NULL", "未知"},                                      // 114
    {"GPRX", "股票日线"},                                  // 115
    {"FGBK", "风格板块"},                                  // 116
    {"WJSB", "挖掘首板"},                                  // 117
    {"ZLCH", "真龙出海"},                                  // 118
    {"YJJB_AQQ_SY", "域加级别安全区收益"},                 // 119
    {"YJJB_GPC_A", "域加级别股票池(基础)"},                // 120
    {"YJJB_GPC_B", "域加级别股票池(激进)"},                // 121
    {"YJJB_GPC_C", "域加级别股票池(高端)"},                // 122
    {"YJJB_GPC_ZJ", "域加级别股票池(战绩)"},               // 123
    {"NLTX_D", "diduD"},                                   // 124
    {"NLTX_H", "diduH"},                                   // 125
    {"NLTX_G", "diduG"},                                   // 126
    {"NLTX_E", "diduE"},                                   // 127
    {"NLTX_M", "diduM"},                                   // 128
    {"NLTX_Z", "diduZ"},                                   // 129
    {"NLTX_Q", "diduQ"},                                   // 130
};

// The tables take their length from their rows, so a dropped or doubled row would compile and
// shift the numbers of all rows after it. Comparing the length with the declared count turns that
// into a compile error. Two exchanged rows keep the length and pass unnoticed; their order has to
// be checked against the numbers beside them.
static_assert(std::size(kDataKinds) == kDataKindCount);
static_assert(std::size(kSignalTypes) == kSignalTypeCount);
static_assert(std::size(kCalcStateKinds) == kCalcStateKindCount);
// Ties the end of the enumeration to the count: the last signal kind is 155 and the table has 156
// rows. A new signal kind at the end needs its enumerator, its row, the count and this line
// changed together.
static_assert(stNLTX_Q + 1 == kSignalTypeCount);

// A code range, inclusive; the default range is empty.
struct CodeRange {
  // With low above high no code can satisfy both tests in IsCodeInBoardKind. A default of 0 to 0
  // would instead let code 0 match every row that has an unused slot.
  int32_t low = 1;
  int32_t high = 0;
};

// Board kinds: name, and the code ranges of kinds tested by plain ranges.
// Kinds whose test is a shared code predicate have no ranges here and are
// handled in IsCodeInBoardKind.
struct BoardKindRow {
  std::string_view name;
  // The size is set by the ETF row, which fills all five slots. A kind with a sixth range needs a
  // larger array here; the other rows would get one more empty slot and behave as before.
  std::array<CodeRange, 5> ranges;  // unused slots stay empty
};

// The ranges of different kinds may overlap, so a code has no single board kind. 688500 lies in
// the rows 1 and 19, 159500 in the rows 5, 9 and 23, and 79000001 in both 26 and 27. Some kinds
// enclose others: row 30 spans the rows 31 to 34. Narrowing one range therefore leaves the code in
// the other kinds that also cover it.
constexpr BoardKindRow kBoardKinds[] = {
    {"无", {}},                                                          // 0
    {"上海A股", {CodeRange{600000, 699999}}},                            // 1
    {"上海B股", {CodeRange{900000, 937999}}},                            // 2
    {"上海基金", {CodeRange{500000, 510999}}},                           // 3
    {"上海权证", {CodeRange{580000, 581999}}},                           // 4
    {"上海债券", {CodeRange{9000, 199999}}},                             // 5
    {"上海指数", {CodeRange{490001, 499999}}},                           // 6
    {"深圳A股", {}},                                                     // 7
    {"深圳B股", {CodeRange{200000, 209999}}},                            // 8
    {"深圳基金", {CodeRange{150000, 199999}}},                           // 9
    {"深圳权证", {CodeRange{30000, 39999}}},                             // 10
    {"深圳债券", {CodeRange{100000, 129999}}},                           // 11
    {"深圳指数", {CodeRange{399000, 399999}}},                           // 12
    {"中小企业", {}},                                                    // 13
    {"A股", {}},                                                         // 14
    {"B股", {}},                                                         // 15
    {"指数", {}},                                                        // 16
    {"其它指数", {CodeRange{395000, 395999}}},                           // 17
    {"板块指数", {CodeRange{880000, 889999}}},                           // 18
    {"科创板", {CodeRange{688000, 688999}}},                             // 19
    {"科创板CDR", {CodeRange{689000, 689999}}},                          // 20
    {"可转债", {CodeRange{110001, 119999}, CodeRange{120001, 129999}}},  // 21
    {"创业板", {CodeRange{300000, 309999}}},                             // 22
    {"ETF基金",
     {CodeRange{510000, 513999}, CodeRange{515000, 518999}, CodeRange{560000, 563999},
      CodeRange{588000, 588999}, CodeRange{159000, 159999}}},  // 23
    {"北交所", {CodeRange{80000000, 80999999}}},               // 24
    {"北证指数", {CodeRange{80899000, 80899999}}},             // 25
    {"港股", {CodeRange{77000001, 79999999}}},                 // 26
    {"香港指数", {CodeRange{79000001, 79999999}}},             // 27
    {"香港主板", {CodeRange{77000001, 77999999}}},             // 28
    {"香港创业板", {CodeRange{78000001, 78999999}}},           // 29
    {"美股", {CodeRange{61000001, 64999999}}},                 // 30
    {"美国指数", {CodeRange{61000001, 61999999}}},             // 31
    {"纽约证券", {CodeRange{62000001, 62999999}}},             // 32
    {"纳斯达克", {CodeRange{63000001, 63999999}}},             // 33
    {"美国证券", {CodeRange{64000001, 64999999}}},             // 34
    {"全球指数", {CodeRange{50000001, 50999999}}},             // 35
    {"北京A股", {}},                                           // 36
};
static_assert(std::size(kBoardKinds) == kBoardKindCount);
// Kind numbers are used as elements of BoardKindSet in IsCodeInBoardKinds. This stops the build
// when the table grows beyond the number of bits such a set has.
static_assert(kBoardKindCount <= BoardKindSet::kBits);

// The position is the market group's number: "SH_SZ" is 0, "BJ" is 3 and "QQ" is 6. The array
// holds only codes, so a group has no display name here.
constexpr std::string_view kMarketGroups[] = {"SH_SZ", "KCB", "CYB", "BJ", "HK", "USA", "QQ"};
static_assert(std::size(kMarketGroups) == kMarketGroupCount);

// Numbered by position from 0, so "ZS" is 4 and "QT" is 11. A code may also occur in another
// vocabulary with another number: "CYB" is board 6 here but market group 2 above.
constexpr VocabRow kOtherBoards[] = {
    {"", "未知"},
    {"NYSE", "纽约证券交易所上市"},
    {"NASDAQ", "纳斯达克上市"},
    {"AMEX", "美国证券交易所"},
    {"ZS", "指数"},
    {"ZB", "主板"},
    {"CYB", "创业板"},
    {"YZ", "亚洲指数"},
    {"OZ", "欧洲指数"},
    {"MZ", "美洲指数"},
    {"AZ", "澳洲指数"},
    {"QT", "其他指数"},
};
// Guards the numbering as the checks above do: a row added without raising the count stops the
// build.
static_assert(std::size(kOtherBoards) == kOtherBoardCount);

// Bounds check for tables whose first row has number 0. The length N is deduced from the array
// itself, so it cannot differ from the table being indexed. Data kinds start at -1 and have their
// own check, IsDataKind; passing such a kind here would reject -1.
template <size_t N>
constexpr bool InTable(int index, const VocabRow (&)[N]) {
  // The sign is tested before the cast, since a negative int turns into a huge size_t.
  return index >= 0 && static_cast<size_t>(index) < N;
}

// Index of the first row whose code (or name) matches; -1 when none.
template <size_t N, class Match>
int FindRow(const VocabRow (&table)[N], Match&& match) {
  // Goes through the rows in table order, so the earliest match wins if two rows would fit. The
  // result is a row index and not yet a kind: callers with a table that does not start at 0 must
  // add its first number. The cost is one comparison per row, up to 156 for a signal kind that is
  // missing.
  for (size_t i = 0; i < N; ++i) {
    if (match(table[i])) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

// ---- data kinds ----

bool IsDataKind(int kind) { return kind >= kDataKindMin && kind <= kDataKindMax; }

std::string_view DataKindCode(int kind) {
  // The shift by kDataKindMin turns the kind into a row: "RX" is kind 1 and stands in row 2. It
  // happens only after the check, because an unchecked kind would read outside the table. An
  // unknown kind gives a default view, whose data() is null, so its length must be looked at
  // before the pointer is used.
  return IsDataKind(kind) ? kDataKinds[kind - kDataKindMin].code : std::string_view();
}

std::string_view DataKindName(int kind) {
  return IsDataKind(kind) ? kDataKinds[kind - kDataKindMin].name : std::string_view();
}

// The result needs an optional because -1 is itself a kind: "None" is found in row 0 and comes
// back as -1, while an unknown code comes back as nullopt. Callers that test the number for being
// negative would mix up the two.
std::optional<int> DataKindOfCode(std::string_view code) {
  int row = FindRow(kDataKinds, [code](const VocabRow& r) { return SameText(r.code, code); });
  // Has to be tested before the shift, or a miss would turn from -1 into -2 and look like a
  // number.
  if (row < 0) return std::nullopt;
  return row + kDataKindMin;
}

std::optional<int> DataKindOfName(std::string_view name) {
  // The name must match byte for byte, whereas a code goes through SameText. A name with other
  // brackets or an added space is not found.
  int row = FindRow(kDataKinds, [name](const VocabRow& r) { return r.name == name; });
  if (row < 0) return std::nullopt;
  return row + kDataKindMin;
}

// ---- signal kinds ----

bool IsSignalType(int value) { return InTable(value, kSignalTypes); }

std::string_view SignalTypeCode(int type) {
  // The kind is used directly as the row, since signal kinds start at 0. Taking an int and
  // checking it here lets callers pass a number from stored data without first casting it to the
  // enumeration.
  return IsSignalType(type) ? kSignalTypes[type].code : std::string_view();
}

std::string_view SignalTypeName(int type) {
  return IsSignalType(type) ? kSignalTypes[type].name : std::string_view();
}

// Looks only at the codes of this table. "YSS_B" gives 5 here but 17 as a data kind, so the result
// must not be passed on to the data-kind functions.
std::optional<THLSignalType> SignalTypeOfCode(std::string_view code) {
  int row = FindRow(kSignalTypes, [code](const VocabRow& r) { return SameText(r.code, code); });
  if (row < 0) return std::nullopt;
  // The row is below kSignalTypeCount, and the assertions above tie that count to the enumeration,
  // so the cast yields a number within its span.
  return static_cast<THLSignalType>(row);
}

// Compares with SameText, unlike the name lookups for data kinds and calculation states, which ask
// for equal bytes. The same spelling can therefore be accepted here and refused there.
std::optional<THLSignalType> SignalTypeOfName(std::string_view name) {
  int row = FindRow(kSignalTypes, [name](const VocabRow& r) { return SameText(r.name, name); });
  if (row < 0) return std::nullopt;
  return static_cast<THLSignalType>(row);
}

// Maps a signal kind to its strategy key, or to 0 when the kind has none; no pair uses 0 as a key,
// so the two cases stay apart. The keys do not follow the order of the kinds: 73, 74 and 75 give
// 20, 19 and 18. Kinds inside the span may be absent, so 62 gives 2 but 61 gives 0. Each kind must
// occur once, since the first pair that fits is taken.
int32_t GetCLGPCStrategyKey(int type) {
  static constexpr struct {
    // One byte is enough for the kinds 0 to 155. A kind above 255 would need a wider type here.
    uint8_t type;
    uint8_t key;
  } kKeys[] = {{54, 1},  {55, 3},  {56, 10}, {57, 4},  {58, 12}, {59, 9},   {60, 7},   {62, 2},
               {63, 13}, {64, 8},  {65, 5},  {66, 11}, {67, 21}, {68, 14},  {69, 15},  {70, 16},
               {71, 17}, {73, 20}, {74, 19}, {75, 18}, {77, 22}, {79, 23},  {128, 24}, {129, 25}};
  for (const auto& k : kKeys) {
    // The stored byte is widened to int for the comparison, so an argument of 310 does not pass
    // for 54, as it would if the argument were cut to a byte.
    if (k.type == type) return k.key;
  }
  return 0;
}

// ---- calculation-state kinds ----

std::string_view CalcStateKindCode(int kind) {
  // Kinds start at 0, so the kind is the row. An out-of-range kind gives an empty view and not the
  // row "NULL", which is a real entry with number 114.
  return InTable(kind, kCalcStateKinds) ? kCalcStateKinds[kind].code : std::string_view();
}

std::string_view CalcStateKindName(int kind) {
  return InTable(kind, kCalcStateKinds) ? kCalcStateKinds[kind].name : std::string_view();
}

// A row is already the kind, so nothing is added as for data kinds. The text "NULL" is found and
// gives 114; only a text that matches no row gives nullopt.
std::optional<int> CalcStateKindOfCode(std::string_view code) {
  int row = FindRow(kCalcStateKinds, [code](const VocabRow& r) { return SameText(r.code, code); });
  if (row < 0) return std::nullopt;
  return row;
}

std::optional<int> CalcStateKindOfName(std::string_view name) {
  // Exact comparison of the whole name. Several names begin alike, such as "域加级别股票池(基础)" for 120
  // and "域加级别股票池(激进)" for 121, so a shortened name finds nothing.
  int row = FindRow(kCalcStateKinds, [name](const VocabRow& r) { return r.name == name; });
  if (row < 0) return std::nullopt;
  return row;
}

// ---- board kinds ----

std::string_view BoardKindName(int kind) {
  // The count serves as the bound, which is right only while it equals the table's length; the
  // assertion below the table keeps them equal.
  return kind >= 0 && kind < kBoardKindCount ? kBoardKinds[kind].name : std::string_view();
}

// Reports an unknown name as 0, which is also the number of the row "无". A caller cannot tell the
// two apart, but either way it gets a kind that has no ranges and so contains no code. The
// comparison is exact, so "上海A股" gives 1 and a variant of it gives 0.
int BoardKindOfName(std::string_view name) {
  for (int kind = 0; kind < kBoardKindCount; ++kind) {
    if (kBoardKinds[kind].name == name) return kind;
  }
  return 0;
}

// Tells whether a code belongs to one board kind. Kinds that share their rule with the rest of the
// program go to a predicate from the switch; the others are tested against the ranges of their
// row. The case labels are row numbers of kBoardKinds, so they must move along when rows do. Any
// int may be passed as kind: a number outside the table contains no code.
bool IsCodeInBoardKind(int kind, int32_t code) {
  switch (kind) {
    case 7:
      return IsShenzhenACode(code);
    case 14:
      return IsAShareCode(code);
    case 15:
      return IsBShareCode(code);
    case 16:
      // The flags are joined, so a code of any of the four index families counts. The rows 17, 27,
      // 31 and 35 also carry index names but are separate kinds with ranges of their own.
      return IsIndexCode(
          code, kIndexKindShanghai | kIndexKindShenzhen | kIndexKindBeijing | kIndexKindPlate);
    case 36:
      return IsBjStockCode(code);
    default:
      break;
  }
  // Must stand before the table access below, because kind comes unchecked from the caller.
  if (kind < 0 || kind >= kBoardKindCount) return false;
  for (const CodeRange& r : kBoardKinds[kind].ranges) {
    // Both ends belong to the range. For the ETF row 23, code 513999 matches the first range,
    // 514000 falls into the gap before 515000 and matches none, and 159000 is found only in the
    // last one. For row 21 the code 120000 is left out, since its two ranges end at 119999 and
    // begin again at 120001.
    if (code >= r.low && code <= r.high) return true;
  }
  return false;
}

// True when at least one selected kind contains the code, so adding kinds to the set can only
// widen the selection. With the kinds 12 and 22 selected, code 305000 fails the range from 399000
// and then matches the one from 300000 to 309999.
bool IsCodeInBoardKinds(const BoardKindSet& kinds, int32_t code) {
  // An empty set selects nothing. A caller that wants no selection to mean every code must handle
  // that before the call.
  if (kinds.IsEmpty()) return false;
  // Starts at 1 because kind 0 is the entry for no board; having it in the set changes nothing. A
  // set with only kind 0 passes the test above but still ends in false.
  for (int kind = 1; kind < kBoardKindCount; ++kind) {
    if (kinds.Contains(kind) && IsCodeInBoardKind(kind, code)) return true;
  }
  return false;
}

// ---- market groups ----

std::string_view MarketGroupCode(int group) {
  // Returns a view of a literal, so the caller may keep it. A number outside the table gives an
  // empty view.
  return group >= 0 && group < kMarketGroupCount ? kMarketGroups[group] : std::string_view();
}

// Group 0 is a real group, "SH_SZ", so a miss is reported as nullopt and not as 0. The number
// found is the position in kMarketGroups, the same one that MarketGroupCode takes.
std::optional<int> MarketGroupOfCode(std::string_view code) {
  for (int group = 0; group < kMarketGroupCount; ++group) {
    if (SameText(kMarketGroups[group], code)) return group;
  }
  return std::nullopt;
}

// ---- other-market boards ----

std::string_view OtherBoardCode(int board) {
  return InTable(board, kOtherBoards) ? kOtherBoards[board].code : std::string_view();
}

// The counterpart for display: board 1 gives "纽约证券交易所上市" here and "NYSE" from OtherBoardCode. Both
// use the same bounds, so they accept the same numbers.
std::string_view OtherBoardName(int board) {
  return InTable(board, kOtherBoards) ? kOtherBoards[board].name : std::string_view();
}

// Accepts either column, so "ZS" and "指数" both give 4. Code and name are tested row by row, which
// means an earlier row that matches by name would win over a later one that matches by code.
std::optional<int> OtherBoardOfText(std::string_view text) {
  // Empty text names no board, so it is answered before the table is searched.
  if (text.empty()) return std::nullopt;
  int row = FindRow(kOtherBoards, [text](const VocabRow& r) {
    return SameText(r.code, text) || SameText(r.name, text);
  });
  if (row < 0) return std::nullopt;
  return row;
}

// ---- small tables ----

const std::array<std::string_view, 23> kMeridianLineCodes = {
    "Z1", "Z2", "Z3", "Z4", "Z5", "Z6", "Z7", "Z8",  "Z9", "Z10", "W1", "W2",
    "W3", "W4", "W5", "W6", "W7", "W8", "W9", "W10", "A",  "B",   "C"};

// Here and in the arrays below, the size is written out. Too many entries fail to compile, but too
// few compile and leave empty entries at the end, so the number must be changed together with the
// list. The texts are found by position, 0 to 2 here.
const std::array<std::string_view, 3> kOpeningVolumeKinds = {"集合竞价", "5分钟", "30分钟"};

// Position 0 is the caption for the opening auction and position 1 the one for the closing
// auction.
const std::array<std::string_view, 2> kCallAuctionCaptions = {"集合竞价成交量(开盘)",
                                                              "集合竞价成交量(收盘)"};

// Position 0 means no mark, 1 life and 2 death. The signal names in the next array use the same
// order, so one number reads alike in both.
const std::array<std::string_view, 3> kLifeDeathMarks = {"无", "生命", "死亡"};

const std::array<std::string_view, 3> kNewLifeDeathSignals = {"无", "新生命信号", "新死亡信号"};

// The position is the number of days back: 0 is the same day and 3 the third day before it.
const std::array<std::string_view, 4> kDayOffsetNames = {"当日", "前一日", "前二日", "前三日"};

// A level's number is its position, from 0 for none to 10. The texts are close to each other and
// easily exchanged: "高级" is 5, "高中级" is 6 and "中高级" is 4.
const std::array<std::string_view, 11> kSignalLevelNames = {
    "无", "初级", "初中级", "中级", "中高级", "高级", "高中级", "超高级", "超级", "超强", "激进"};

// In these codes Y goes with months and N with years: "1Y" is within one month and "1N" within one
// year. The positions do not rise with the length of the period, as the half year stands at 6
// behind the full year at 5, so they must not be compared to find the longer one.
const std::array<VocabPair, 7> kDateRanges = {{
    {"RQ", "日期"},
    {"ZJ", "最近"},
    {"1Z", "1周内"},
    {"1Y", "1个月内"},
    {"3Y", "3个月内"},
    {"1N", "1年内"},
    {"BN", "半年内"},
}};

// Gives the position in kDateRanges for either spelling: "3Y" and "3个月内" both give 4. Position 0
// is a real entry, so a text that fits no row is reported as nullopt.
std::optional<int> DateRangeOfText(std::string_view text) {
  for (size_t i = 0; i < kDateRanges.size(); ++i) {
    if (SameText(kDateRanges[i].code, text) || SameText(kDateRanges[i].name, text)) {
      return static_cast<int>(i);
    }
  }
  return std::nullopt;
}

// Position 0 sets no condition. The rest runs up, up or flat, down, down or flat, flat.
const std::array<std::string_view, 6> kTrendConditions = {"不限", "向上",       "向上或走平",
                                                          "向下", "向下或走平", "走平"};

// Built in the same order as the trend conditions: 1 and 2 are greater without and with equality,
// 3 and 4 are less without and with equality, and 5 is equality alone. Changing the order in one
// array would break that likeness.
const std::array<std::string_view, 6> kComparisons = {"不限", "大于",       "大于或等于",
                                                      "小于", "小于或等于", "等于"};

// Each code is a single Chinese character, which takes three bytes in UTF-8. Code that cuts out or
// compares one char would split it, so it has to be handled as a string.
const std::array<VocabPair, 10> kStockEvents = {{
    {"权", "除权除息"},
    {"名", "股票更名"},
    {"财", "股票财报"},
    {"停", "股票停牌"},
    {"涨", "股票涨停"},
    {"跌", "股票跌停"},
    {"榜", "股票龙虎榜"},
    {"增", "高管增持"},
    {"减", "高管减持"},
    {"股", "流通股变动"},
}};

// Belongs by position to the first five codes in the next array: "自选股" and "ZXG" are both at 1.
const std::array<std::string_view, 5> kSyncSettingGroupNames = {
    "荐股窗口自动弹出状态", "自选股", "自选板块", "系统设置", "技术指标参数设置"};

// Two entries longer than the names: "Whitelist" at 5 and "Blacklist" at 6 have no text in
// kSyncSettingGroupNames. An index from this array has to be checked against the shorter one
// before it is used there.
const std::array<std::string_view, 7> kSyncSettingGroupCodes = {
    "ZDXS", "ZXG", "ZXBK", "XTSZ", "JSZB", "Whitelist", "Blacklist"};

// Ordered from the strongest rise to the strongest fall, with rises at 0 to 4 and falls at 5 to 9.
// Position i mirrors position 9 - i: 1 is a rise above 7% and 8 a fall above 7%.
const std::array<std::string_view, 10> kRiseFallRanges = {
    "沪深 涨停", "涨幅 > 7%", "涨幅 5-7%", "涨幅 3-5%", "涨幅 0-3%",
    "跌幅 0-3%", "跌幅 3-5%", "跌幅 5-7%", "跌幅 > 7%", "沪深 跌停"};

const std::array<std::string_view, 3> kBuySellNames = {"无", "买入", "卖出"};

// The 120-minute period stands last although it is the shortest, so the position says nothing
// about the length. The one-day code is "DAY", without a digit.
const std::array<VocabPair, 4> kPopularityPeriods = {{
    {"DAY", "1日"},
    {"DAY2", "2日"},
    {"DAY3", "3日"},
    {"MIN120", "120分钟"},
}};

// Codes have to be compared as a whole, since some contain others: "FDTS" at 6 is the beginning of
// "FDTSZBWB" at 7, and "ZBWB" at 2 is its end.
const std::array<std::string_view, 9> kDywqHintCodes = {
    "ZBFH", "ZBXH", "ZBWB", "LSAN", "ZQTS", "JYTS", "FDTS", "FDTSZBWB", "BFDTSZBXH"};

// "HNT" and "FYSS" are also signal and calculation-state codes, but their numbers here are the
// positions 2 and 3, not 78 and 76 or 40 and 38.
const std::array<std::string_view, 5> kDywqCalcTypeCodes = {"GD", "DD", "HNT", "FYSS", "ZNJG"};

const std::array<std::string_view, 3> kMidTermSearchKinds = {"创新高", "连续下跌", "连续上涨"};

const std::array<std::string_view, 2> kCodeListFlags = {"", "Z"};

// The last three texts are spelled like the calculation-state codes 120 to 122, while their
// numbers here are 2 to 4. Converting between the two goes by the text, not by the number.
const std::array<std::string_view, 5> kStockPoolKinds = {"", "ALL", "YJJB_GPC_A", "YJJB_GPC_B",
                                                         "YJJB_GPC_C"};

// The one table here with its number stored in the row, because the values are signed and have
// gaps: 31 to 36, then -31 and -32. They cannot serve as an index. The sign is part of the
// identity, so 31 and -31 are two unrelated entries.
const std::array<FormationIdent, 8> kFormationIdents = {{
    {31, "初赢阵", "初赢"},
    {32, "中赢阵", "中赢"},
    {33, "大赢阵", "大赢"},
    {34, "稳赢阵", "稳赢"},
    {35, "超赢阵", "超赢"},
    {36, "激进阵", "激进"},
    {-31, "止赢阵", "止赢"},
    {-32, "风险阵", "风险"},
}};

// Searches by the stored value and returns one of the two names: 33 gives "大赢" with short_name set
// and "大赢阵" without, and -32 gives "风险" or "风险阵". A value that is not listed, such as 0 or 37,
// gives an empty view.
std::string_view FormationName(int value, bool short_name) {
  for (const FormationIdent& f : kFormationIdents) {
    if (f.value == value) return short_name ? f.short_name : f.name;
  }
  return {};
}

}  // namespace qa
