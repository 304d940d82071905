// The script every mail body document runs: edge trimming, fitting to the width, the height.
#include "mail/widgets/mail_body_view.h"

namespace lettra {

QString MailBodyView::fitScript() {
    // Trims empty edges (empty elements before the first and after the last words or content;
    // a line break between words is never an edge), scales wide content to the width and
    // reports the height through the document's title (the mail's own title never comes
    // through the sanitiser).
    return QStringLiteral(R"JS((function(){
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
var busy=false,last=-1;
function fit(){
 var h=0;
 if(busy)return last;
 busy=true;setTimeout(function(){busy=false;},0);
 try{
  var w=document.getElementById('mgw'),b=document.body,de=document.documentElement;
  w.style.transform='';w.style.width='';w.style.minWidth='';b.style.height='';
  var vw=Math.max(de.clientWidth,200);
  if(w.querySelector('table'))w.style.minWidth='600px';
  var n=Math.max(w.scrollWidth,b.scrollWidth,vw);
  if(n>vw+1){var s=vw/n;w.style.width=n+'px';w.style.transform='scale('+s+')';h=Math.ceil(w.scrollHeight*s)+2;}
  else h=Math.max(b.scrollHeight,w.scrollHeight)+2;
  b.style.height=h+'px';
  if(Math.abs(h-last)>1){last=h;document.title=String(h);}
 }catch(e){}
 return last;
}
window.__kfit=fit;
window.addEventListener('resize',fit);
var imgs=document.images;
for(var i=0;i<imgs.length;i++){imgs[i].addEventListener('load',fit);imgs[i].addEventListener('error',fit);}
trim();fit();setTimeout(fit,250);setTimeout(fit,900);
})();)JS");
}

}  // namespace lettra
