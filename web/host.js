// The host layer of the browser page (a --pre-js file). On Android the game's host calls reach the
// app's Java classes; here they reach this object, which logs each one, shows it on the page and does
// what a page can: the shared picture becomes a download. The methods are those the app's host classes
// offer; a call to any other counts as a host without that method.
Module.jigsawHost = (function () {
    var methods = {
        tumblewick: ['showMore', 'hideMore', 'mainScreenTrue', 'mainScreenFalse', 'getInstance', 'call_multilang'],
        AndroidJNI: ['SaveImageAndroidJNI'],
        AnalyticsHost: ['setTrackerWithTrackingId', 'sendScreen', 'sendEvent', 'setCustomDimension',
                        'setDispatchInterval', 'setTrackUncaughtExceptions'],
        EngineActivity: ['showInterstitialAd'],
    };
    // The game writes the picture into its writable folder and hands over the bare name.
    var writableFolder = '/data/';

    function share(name) {
        var bytes;
        try {
            bytes = FS.readFile(writableFolder + name);
        } catch (e) {
            console.warn('host: no picture ' + name + ' to share');
            return;
        }
        var url = URL.createObjectURL(new Blob([bytes], { type: 'image/png' }));
        if (Module.onShare) Module.onShare(url, name);
    }

    return {
        calls: [],
        call: function (classPath, method, signature, args) {
            var cls = classPath.slice(classPath.lastIndexOf('/') + 1);
            var found = (methods[cls] || []).indexOf(method) >= 0;
            var entry = { class: cls, method: method, signature: signature, args: args, found: found };
            this.calls.push(entry);
            console.log('host: ' + cls + '.' + method + '(' + args.map(function (a) { return JSON.stringify(a); }).join(', ') + ')' +
                        (found ? '' : ' (no such method)'));
            if (Module.onHostCall) Module.onHostCall(entry);
            if (found && cls === 'AndroidJNI' && method === 'SaveImageAndroidJNI') share(String(args[0]));
            return found;
        },
    };
})();
