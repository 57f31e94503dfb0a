// Every Qt Widgets header includes this one first. retail_core finds this file
// before Qt's own, so a widget header in a core file fails here.
#error "retail_core links Qt Core and Qt Sql only: move widget code to retail_ui"
