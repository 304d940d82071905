// The script every mail body document runs: edge trimming, fitting to the width, the height, and
// the entry that puts another cleaned body into the document already shown.
#include "mail/widgets/mail_body_view.h"

namespace lettra {

QString MailBodyView::fitScript() {
    // Trims empty edges (empty elements before the first and after the last words or content;
    // a line break between words is never an edge), scales wide content to the width and
    // reports the height through the document's title (the mail's own title never comes
    // through the sanitiser). The fit measures again only when something can have changed it
    // (another body, a picture that loaded or failed, another width), so the load's end and
    // the height changes of the view cost no layout.
    // window.__kswap(html) replaces the body of the document in place: the content, the edge
    // trimming, the picture listeners, the scroll position and the fit; it answers the height
    // (-1 when it could not). Markup set this way never runs script.
    // It is written to run once per document: the engine injects it when the document is ready,
    // and refitCall() runs it itself when that injection did not happen.
    return QStringLiteral(R"JS((function(){
if(window.__kfit)return;
var SOLID={IMG:1,TABLE:1,HR:1,INPUT:1,BUTTON:1,SVG:1,VIDEO:1,AUDIO:1,OBJECT:1,TEXTAREA:1,SELECT:1};
var INNER='img,table,hr,input,button,svg,video,audio,object,textarea,select';
function has(el){
 if(!el||el.nodeType!==1)return true;
 if(SOLID[el.tagName.toUpperCase()])return true;
 try{
  if(el.querySelector(INNER))return true;
  if((el.textContent||'').replace(/[\s\u00a0\u3000]/g,'').length)return true;
  var cs=getComputedStyle(el);
  if(cs.backgroundImage&&cs.backgroundImage!=='none')return true;
  if(parseFloat(cs.borderTopWidth)>0)return true;
 }catch(e){}
 return false;
}
function words(n){return n.nodeType===3&&(n.nodeValue||'').replace(/[\s\u00a0\u3000]/g,'').length>0;}
function edge(box,first){
 var n=first?box.firstChild:box.lastChild,i=0;
 while(n&&i<60){
  var next=first?n.nextSibling:n.previousSibling;
  if(words(n))return;
  if(n.nodeType===1&&n.tagName.toUpperCase()!=='STYLE'){
   if(has(n))return;
   box.removeChild(n);i++;
  }
  n=next;
 }
}
function strip(box){edge(box,true);edge(box,false);}
function only(box){
 var c=null;
 for(var n=box.firstChild;n;n=n.nextSibling){
  if(words(n))return null;
  if(n.nodeType===1&&n.tagName.toUpperCase()!=='STYLE'){if(c)return null;c=n;}
 }
 return c;
}
function trim(){
 var box=document.getElementById('mgw');
 for(var d=0;box&&d<8;d++){
  strip(box);
  var c=only(box);
  if(!c)break;
  var t=c.tagName.toUpperCase();
  if(SOLID[t]||t==='PRE')break;
  box=c;
 }
}
var last=-1,seen=-1,dirty=true;
function across(){var de=document.documentElement;return Math.max(window.innerWidth||de.clientWidth||0,200);}
function fit(force){
 if(force===true)dirty=true;
 var vw=across();
 if(!dirty&&vw===seen&&last>0)return last;
 dirty=false;seen=vw;
 try{
  var w=document.getElementById('mgw'),b=document.body,h=0;
  w.style.transform='';w.style.width='';b.style.height='';
  w.style.minWidth=w.querySelector('table')?'600px':'';
  var n=Math.max(w.scrollWidth,b.scrollWidth,vw);
  if(n>vw+1){var s=vw/n;w.style.width=n+'px';w.style.transform='scale('+s+')';h=Math.ceil(w.scrollHeight*s)+2;}
  else h=Math.max(b.scrollHeight,w.scrollHeight)+2;
  b.style.height=h+'px';
  if(Math.abs(h-last)>1){last=h;document.title=String(h);}
 }catch(e){}
 return last;
}
function grew(){fit(true);}
function listen(){
 var imgs=document.images;
 for(var i=0;i<imgs.length;i++){imgs[i].addEventListener('load',grew);imgs[i].addEventListener('error',grew);}
}
window.__kfit=fit;
window.__kswap=function(html){
 var w=document.getElementById('mgw');
 if(!w||typeof html!=='string')return -1;
 try{
  var de=document.documentElement,b=document.body;
  de.style.overflow='';b.style.overflow='';
  w.style.transform='';w.style.width='';w.style.minWidth='';b.style.height='';
  w.innerHTML=html;
  var sel=window.getSelection?window.getSelection():null;
  if(sel)sel.removeAllRanges();
  trim();listen();
  window.scrollTo(0,0);de.scrollTop=0;b.scrollTop=0;
  var h=fit(true);
  return h>0?h:-1;
 }catch(e){return -1;}
};
window.addEventListener('resize',function(){fit();});
trim();listen();fit(true);
})();)JS");
}

QString MailBodyView::refitCall() {
    // The engine hands the page's scripts to the frame a document commits in, and a new frame
    // can commit and finish its document before they arrive: such a document never ran the
    // sizing script (no height, no edge trimming, no in-place entry). The call that measures a
    // loaded document therefore brings the script along and runs it when it is missing.
    static const QString call = QStringLiteral("if(!window.__kfit){") + fitScript() + QStringLiteral("}\nwindow.__kfit()");
    return call;
}

QString MailBodyView::jsString(const QString& text) {
    // A JSON string, which is also a script string literal: quotes, backslashes, control
    // characters, the two script line terminators and unpaired surrogates are escaped; every
    // other character is copied in runs.
    static const char digits[] = "0123456789abcdef";
    QString out;
    out.reserve(text.size() + text.size() / 8 + 2);
    out += QLatin1Char('"');
    const QChar* p = text.constData();
    const qsizetype n = text.size();
    qsizetype run = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        bool plain = c >= 0x20 && c != u'"' && c != u'\\' && c != 0x7f && c != 0x2028 && c != 0x2029;
        if (plain && QChar::isHighSurrogate(c)) {
            if (i + 1 < n && QChar::isLowSurrogate(p[i + 1].unicode())) {
                ++i;  // a whole pair: copied with the run
                continue;
            }
            plain = false;
        } else if (plain && QChar::isLowSurrogate(c)) {
            plain = false;
        }
        if (plain) continue;
        out.append(p + run, i - run);
        run = i + 1;
        switch (c) {
        case u'"': out += QLatin1String("\\\""); break;
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        default: {
            const char esc[] = {'\\', 'u', digits[(c >> 12) & 0xf], digits[(c >> 8) & 0xf], digits[(c >> 4) & 0xf], digits[c & 0xf]};
            out += QLatin1String(esc, 6);
            break;
        }
        }
    }
    out.append(p + run, n - run);
    out += QLatin1Char('"');
    return out;
}

QString MailBodyView::swapCall(const QString& cleanHtml) {
    QString call = QStringLiteral("window.__kswap?window.__kswap(");
    call += jsString(cleanHtml);
    call += QStringLiteral("):-1");
    return call;
}

}  // namespace lettra
