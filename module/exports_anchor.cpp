// The loadable module's own translation unit. The five exports and all the
// code behind them come from the object libraries it links; this file only
// gives the target a source of its own.
