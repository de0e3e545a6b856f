// Reports each frame's navigations to the pane. Runs in the program's own script world of every
// frame but the main one as its document is created; called with the pane's token, it writes
// "<token> nav <address>" to the console at once and "<token> doc <address>" when the frame's
// document has loaded. The pane reads these lines and shows none of them.
(function (t) {
    if (window === window.top) return;
    console.log(t + ' nav ' + location.href);
    window.addEventListener('load', function () {
        console.log(t + ' doc ' + location.href);
    });
})
