// The script every mail body document runs: edge trimming, fitting to the width, the height, and
// the entry that puts another cleaned body into the document already shown.
#include "mail/widgets/mail_body_view.h"

#include <algorithm>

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
    // (-1 when it could not). Markup set this way never runs script. A long body comes in
    // slices: __kswap(first, token, names) takes the first one and finds the elements left open
    // in it (`names`, outermost first); __kadd(token, level, html, end) appends a further slice
    // to one of them (level 0: the body itself), trimming the trailing edge after the last one.
    // A slice of another token (a body since replaced) is ignored (-2); __kstop() ends the
    // slices of the body shown.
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
   if(has(n)||held(n))return;
   box.removeChild(n);i++;
  }
  n=next;
 }
}
function strip(box,tail){edge(box,true);if(tail)edge(box,false);}
function only(box){
 var c=null;
 for(var n=box.firstChild;n;n=n.nextSibling){
  if(words(n))return null;
  if(n.nodeType===1&&n.tagName.toUpperCase()!=='STYLE'){if(c)return null;c=n;}
 }
 return c;
}
function trim(tail){
 var box=document.getElementById('mgw');
 for(var d=0;box&&d<8;d++){
  strip(box,tail);
  var c=only(box);
  if(!c)break;
  var t=c.tagName.toUpperCase();
  if(SOLID[t]||t==='PRE')break;
  box=c;
 }
}
var last=-1,seen=-1,dirty=true;
var slots=null,tok=null;
function held(n){
 if(!slots)return false;
 for(var i=1;i<slots.length;i++)if(n===slots[i]||n.contains(slots[i]))return true;
 return false;
}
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
window.__kstop=function(){slots=null;tok=null;};
window.__kswap=function(html,t,names){
 var w=document.getElementById('mgw');
 slots=null;tok=null;
 if(!w||typeof html!=='string')return -1;
 try{
  var de=document.documentElement,b=document.body;
  de.style.overflow='';b.style.overflow='';
  w.style.transform='';w.style.width='';w.style.minWidth='';b.style.height='';
  w.innerHTML=html;
  var sel=window.getSelection?window.getSelection():null;
  if(sel)sel.removeAllRanges();
  if(names){
   var s=[w],el=w;
   for(var i=0;i<names.length;i++){
    el=el.lastElementChild;
    if(!el||el.tagName.toLowerCase()!==names[i])return -1;
    s.push(el);
   }
   slots=s;tok=t;
  }
  trim(!slots);listen();
  window.scrollTo(0,0);de.scrollTop=0;b.scrollTop=0;
  var h=fit(true);
  return h>0?h:-1;
 }catch(e){return -1;}
};
window.__kadd=function(t,level,html,end){
 if(!slots||t!==tok)return -2;
 var box=slots[level];
 if(!box||!box.isConnected||typeof html!=='string')return -1;
 try{
  box.insertAdjacentHTML('beforeend',html);
  if(end){slots=null;tok=null;trim(true);}
  listen();
  var h=fit(true);
  return h>0?h:-1;
 }catch(e){return -1;}
};
window.addEventListener('resize',function(){fit();});
trim(true);listen();fit(true);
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

namespace {

// One element of the cleaned markup: its name and where its start tag, its content and its end
// tag lie; `parent` is the index of the element it sits in (-1: at the top).
struct MbsElement {
    QStringView name;
    qsizetype start = 0;
    qsizetype contentEnd = 0;
    qsizetype end = 0;
    qsizetype parent = -1;
    qsizetype size() const { return end - start; }
};

// The elements of the cleaned markup, in document order. The cleaner writes every element with
// its end tag (but the five void ones), escapes "<", ">" and quotes in text and attribute values
// and writes no comments, so a plain scan finds every tag. Empty when the markup is not like that
// (it is then put in whole).
QList<MbsElement> mbsElements(const QString& html) {
    static const QStringList voids{QStringLiteral("br"), QStringLiteral("hr"), QStringLiteral("img"), QStringLiteral("col"),
                                   QStringLiteral("wbr")};
    QList<MbsElement> out;
    QList<qsizetype> open;
    const QStringView all(html);
    qsizetype i = 0;
    while ((i = html.indexOf(QLatin1Char('<'), i)) >= 0) {
        const qsizetype close = html.indexOf(QLatin1Char('>'), i);
        if (close < 0) return {};
        if (html.at(i + 1) == QLatin1Char('/')) {
            if (open.isEmpty() || all.mid(i + 2, close - i - 2) != out.at(open.last()).name) return {};
            MbsElement& e = out[open.takeLast()];
            e.contentEnd = i;
            e.end = close + 1;
            i = close + 1;
            continue;
        }
        qsizetype nameEnd = i + 1;
        while (nameEnd < close && !html.at(nameEnd).isSpace() && html.at(nameEnd) != QLatin1Char('/')) ++nameEnd;
        MbsElement e;
        e.name = all.mid(i + 1, nameEnd - i - 1);
        if (e.name.isEmpty() || !e.name.at(0).isLetter()) return {};
        e.start = i;
        e.parent = open.isEmpty() ? -1 : open.last();
        if (voids.contains(e.name)) {
            e.contentEnd = e.end = close + 1;
            out.append(e);
            i = close + 1;
            continue;
        }
        if (e.name == QLatin1String("style")) {
            // Style sheet text is not markup: straight to its end tag.
            const qsizetype stop = html.indexOf(QLatin1String("</style>"), close + 1);
            if (stop < 0) return {};
            e.contentEnd = stop;
            e.end = stop + 8;
            out.append(e);
            i = e.end;
            continue;
        }
        open.append(out.size());
        out.append(e);
        i = close + 1;
    }
    if (!open.isEmpty()) return {};
    return out;
}

// The elements a body may be continued in: blocks whose content the engine reads the same
// whether it comes at once or child by child.
bool mbsContainer(QStringView name) {
    static const QStringList names{QStringLiteral("div"),     QStringLiteral("center"), QStringLiteral("section"),
                                   QStringLiteral("article"), QStringLiteral("main"),   QStringLiteral("aside"),
                                   QStringLiteral("header"),  QStringLiteral("footer"), QStringLiteral("blockquote"),
                                   QStringLiteral("table"),   QStringLiteral("tbody"),  QStringLiteral("thead"),
                                   QStringLiteral("tfoot"),   QStringLiteral("td"),     QStringLiteral("th"),
                                   QStringLiteral("ul"),      QStringLiteral("ol"),     QStringLiteral("li"),
                                   QStringLiteral("dl"),      QStringLiteral("dd"),     QStringLiteral("figure")};
    return names.contains(name);
}

QString mbsAddCall(int token, int level, QStringView html, bool last) {
    QString call = QStringLiteral("window.__kadd?window.__kadd(%1,%2,").arg(token).arg(level);
    call += MailBodyView::jsString(html.toString());
    call += last ? QStringLiteral(",1):-1") : QStringLiteral(",0):-1");
    return call;
}

}  // namespace

QStringList MailBodyView::sliceCalls(const QString& cleanHtml, int token) {
    const QStringList whole{swapCall(cleanHtml)};
    if (cleanHtml.size() < kFirstSlice + kFirstSlice / 2) return whole;
    const QList<MbsElement> elements = mbsElements(cleanHtml);
    if (elements.isEmpty()) return whole;
    // The element most of the body lies in (a newsletter's outer table or box): followed down
    // while one child holds most of it. Its children go in slice by slice.
    QList<qsizetype> chain;
    qsizetype at = -1;
    for (int depth = 0; depth < 16; ++depth) {
        qsizetype biggest = -1;
        for (qsizetype i = at + 1; i < elements.size(); ++i) {
            if (elements.at(i).parent != at) continue;
            if (biggest < 0 || elements.at(i).size() > elements.at(biggest).size()) biggest = i;
        }
        if (biggest < 0 || elements.at(biggest).size() * 10 < cleanHtml.size() * 6 || !mbsContainer(elements.at(biggest).name)) break;
        chain.append(biggest);
        at = biggest;
    }
    const qsizetype contentEnd = at < 0 ? cleanHtml.size() : elements.at(at).contentEnd;
    // Where the children of that element end: the places a slice may stop.
    QList<qsizetype> cuts;
    for (qsizetype i = at + 1; i < elements.size(); ++i)
        if (elements.at(i).parent == at) cuts.append(elements.at(i).end);
    const auto cutAfter = [&cuts, contentEnd](qsizetype from) {
        const auto it = std::lower_bound(cuts.cbegin(), cuts.cend(), from);
        return it == cuts.cend() ? contentEnd : std::min(*it, contentEnd);
    };
    const qsizetype first = cutAfter(kFirstSlice);
    if (first >= contentEnd) return whole;
    // The first slice: everything up to the cut, the elements still open there left for the
    // engine to close; the names of those elements let the document find them.
    QString names = QStringLiteral("[");
    for (qsizetype i = 0; i < chain.size(); ++i) {
        if (i) names += QLatin1Char(',');
        names += jsString(elements.at(chain.at(i)).name.toString());
    }
    names += QLatin1Char(']');
    QString head = QStringLiteral("window.__kswap?window.__kswap(");
    head += jsString(cleanHtml.left(first));
    head += QStringLiteral(",%1,").arg(token);
    head += names;
    head += QStringLiteral("):-1");
    // The rest: the element's further children, then what follows each open element in the one
    // around it (closing tags are left out: every piece is whole markup).
    struct Piece {
        int level;
        qsizetype from;
        qsizetype to;
    };
    QList<Piece> pieces;
    const int deepest = int(chain.size());
    for (qsizetype from = first; from < contentEnd;) {
        const qsizetype to = cutAfter(from + kSlice);
        pieces.append({deepest, from, to});
        from = to;
    }
    for (int level = deepest; level > 0; --level) {
        const MbsElement& e = elements.at(chain.at(level - 1));
        const qsizetype outerEnd = level == 1 ? cleanHtml.size() : elements.at(chain.at(level - 2)).contentEnd;
        if (!QStringView(cleanHtml).mid(e.end, outerEnd - e.end).trimmed().isEmpty()) pieces.append({level - 1, e.end, outerEnd});
    }
    QStringList calls{head};
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const Piece& p = pieces.at(i);
        calls.append(mbsAddCall(token, p.level, QStringView(cleanHtml).mid(p.from, p.to - p.from), i + 1 == pieces.size()));
    }
    return calls;
}

}  // namespace lettra
